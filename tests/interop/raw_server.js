// A raw WebSocket server for checking how our client takes frames no proper server sends: every
// connection gets the given text frames in order ("@nested:N" stands for an event whose argument
// nests N arrays deep). Prints {"port": N} once listening and {"received": text} for each frame
// from a client.
// Usage: node raw_server.js FRAME...
const { WebSocketServer } = require("ws");

const frames = process.argv.slice(2).map((f) => {
  if (!f.startsWith("@nested:")) return f;
  const n = Number(f.slice(8));
  return `42["welcome",${"[".repeat(n)}${"]".repeat(n)}]`;
});
const server = new WebSocketServer({ host: "127.0.0.1", port: 0 }, () => {
  console.log(JSON.stringify({ port: server.address().port }));
});
server.on("connection", (ws) => {
  ws.on("message", (data) => console.log(JSON.stringify({ received: data.toString() })));
  ws.on("error", () => {});
  for (const f of frames) ws.send(f);
});
