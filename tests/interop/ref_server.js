// The reference Socket.IO server for the interop tests of our client.
// Usage: node ref_server.js [--port N] [--ping-interval MS] [--ping-timeout MS] [--recovery]
//                           [--tls KEY CERT] [--transports polling,websocket]
// Prints {"port": N} once listening, and {"servername": S} for each TLS connection.
const fs = require("fs");
const http = require("http");
const https = require("https");
const { Server } = require("socket.io");

const args = process.argv.slice(2);
const opt = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const tlsAt = args.indexOf("--tls");
const httpServer = tlsAt >= 0
  ? https.createServer({ key: fs.readFileSync(args[tlsAt + 1]), cert: fs.readFileSync(args[tlsAt + 2]) })
  : http.createServer();
if (tlsAt >= 0) {
  httpServer.on("secureConnection", (s) => console.log(JSON.stringify({ servername: s.servername || "" })));
}
const io = new Server(httpServer, {
  transports: opt("--transports", "websocket").split(","),
  pingInterval: Number(opt("--ping-interval", 25000)),
  pingTimeout: Number(opt("--ping-timeout", 20000)),
  connectionStateRecovery: args.includes("--recovery") ? { maxDisconnectionDuration: 10000 } : undefined,
});

io.on("connection", (socket) => {
  socket.emit("welcome", { sid: socket.id, recovered: socket.recovered, nested: { list: [1, { deep: true }] } });
  socket.on("echo", (payload) => socket.emit("echo-back", payload));
  socket.on("extra", (payload) => socket.emit("extra-back", payload, "second", 3));
  socket.on("kick", () => socket.disconnect(true));
  // Drops the transport without a disconnect packet, then emits while the client is away.
  socket.on("drop", (payload) => {
    const room = socket.id;
    socket.conn.close();
    setTimeout(() => {
      for (let i = 1; i <= payload.count; i++) io.to(room).emit("missed", { i });
    }, 50);
  });
});

httpServer.listen(Number(opt("--port", 0)), "127.0.0.1", () => {
  console.log(JSON.stringify({ port: httpServer.address().port }));
});
