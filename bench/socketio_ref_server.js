// The reference Node.js Socket.IO server under the load of bench/socketio_bench: answers every
// "ping" with a "pong" carrying the same arguments. Prints {"port": N} once listening.
// Run by socketio_bench with NODE_PATH pointing at tests/interop/node_modules.
const http = require("http");
const { Server } = require("socket.io");

const httpServer = http.createServer();
const io = new Server(httpServer, { transports: ["websocket"] });
io.on("connection", (socket) => {
  socket.on("ping", (...args) => socket.emit("pong", ...args));
});
httpServer.listen(0, "127.0.0.1", () => console.log(JSON.stringify({ port: httpServer.address().port })));
