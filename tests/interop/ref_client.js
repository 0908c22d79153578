// The reference Socket.IO client, driven by the interop tests of our server. Prints one JSON
// line per thing it sees; reads commands from standard input, one JSON object per line:
//   {"emit": name, "args": [...]}           emit
//   {"emitWithAck": name, "args": [...]}    emit and print the acknowledgement's arguments
//   {"emitBinary": name, "base64": data}    emit one binary argument (printed back as a Buffer object)
//   {"echoes": n}                           emit n "echo" events {i} and print when all came back in order
//   {"dropTransport": true}                 close the transport (the client reconnects)
//   {"close": true}                         disconnect and exit
// Usage: node ref_client.js URL [--reconnection-delay MS] [--ca PEM] [--transports polling,websocket]
const fs = require("fs");
const readline = require("readline");
const { io } = require("socket.io-client");

const [url, ...rest] = process.argv.slice(2);
const opt = (name, fallback) => {
  const i = rest.indexOf(name);
  return i >= 0 ? rest[i + 1] : fallback;
};
const delay = Number(opt("--reconnection-delay", 5000));
const socket = io(url, {
  transports: opt("--transports", "websocket").split(","),
  reconnectionDelay: delay,
  reconnectionDelayMax: delay,
  randomizationFactor: 0,
  auth: { token: "interop" },
  ca: opt("--ca", null) ? fs.readFileSync(opt("--ca")) : undefined,
});
const print = (o) => console.log(JSON.stringify(o));

socket.on("connect", () => print({ connect: socket.id, recovered: socket.recovered }));
socket.io.on("open", () => socket.io.engine.on("upgrade", (t) => print({ upgrade: t.name })));
socket.on("disconnect", (reason) => print({ disconnect: reason }));
socket.on("connect_error", (e) => print({ connect_error: e.message }));
socket.io.on("reconnect_attempt", (n) => print({ reconnect_attempt: n }));
socket.onAny((event, ...args) => {
  if (event === "echo-seq") return;
  print({ event, args });
});

let expected = 0;
let total = 0;
socket.on("echo-seq", (p) => {
  if (p.i !== expected) print({ echoes_out_of_order: p.i, expected });
  expected++;
  if (expected === total) print({ echoes_done: total });
});

readline.createInterface({ input: process.stdin }).on("line", (line) => {
  const cmd = JSON.parse(line);
  if (cmd.emit) socket.emit(cmd.emit, ...(cmd.args || []));
  if (cmd.emitBinary) socket.emit(cmd.emitBinary, Buffer.from(cmd.base64, "base64"));
  if (cmd.emitWithAck) {
    socket.timeout(5000).emit(cmd.emitWithAck, ...(cmd.args || []), (err, ...ackArgs) =>
      print(err ? { ack_error: String(err.message) } : { ack: cmd.emitWithAck, args: ackArgs }));
  }
  if (cmd.echoes) {
    expected = 0;
    total = cmd.echoes;
    for (let i = 0; i < total; i++) socket.emit("echo-seq", { i });
  }
  if (cmd.dropTransport) socket.io.engine.close();
  if (cmd.close) {
    socket.disconnect();
    process.exit(0);
  }
});
