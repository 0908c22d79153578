// The reference Node.js Socket.IO server running the battle event shape that bench/battle_load
// drives: "matching" seats two sockets in a room ("matchOver" to both); "readyToGo" from both
// sends the next "sendQuestion"; each "answerQuestion" is checked (room, question, once per seat)
// and answered with "answerResult" to both seats, the second one closing the question; after the
// last question "battleResult" goes to both. No storage, no robots: the same events and checks the
// load sees from our server. Connection state recovery is on, as on ours.
// Usage: node battle_ref_server.js [MAX_QUESTIONS]; prints {"port": N} once listening.
// Run by battle_load with NODE_PATH pointing at tests/interop/node_modules.
const http = require("http");
const { Server } = require("socket.io");

const maxQuestions = Number(process.argv[2] || 1000);
const httpServer = http.createServer();
const io = new Server(httpServer, {
  transports: ["websocket"],
  pingInterval: 4000,
  pingTimeout: 20000,
  maxHttpBufferSize: 4096,
  connectionStateRecovery: { maxDisconnectionDuration: 30000 },
});

const choices = ["Venus", "Mars", "Jupiter", "Saturn"].map((desc, i) => ({ value: i + 1, desc }));
const question = (id) => ({
  question_id: id,
  difficulty: 3,
  question_type: 1,
  desc: "Which planet is known as the Red Planet?",
  image: "",
  list: choices,
  answer: 2,
});

let waiting = null;
let nextRoom = 1;

function startRoom(a, b) {
  const room = { id: "room-" + nextRoom++, seats: [a, b], scores: [0, 0], index: 0, ready: [false, false],
                 answered: [false, false], open: false, question: null };
  const info = room.seats.map((s) => ({ session_id: s.data.sid, name: "Player", dan: { dan: 1, star: 1 }, avatar: "", is_robot: 0 }));
  room.seats.forEach((s, seat) => {
    s.data.room = room;
    s.data.seat = seat;
    s.emit("matchOver", { room_id: room.id, room_info: info });
  });
}

function next(room) {
  room.ready = [false, false];
  if (room.index >= maxQuestions) {
    room.seats.forEach((s, seat) => s.emit("battleResult", { session_id: s.data.sid, scores: room.scores[seat], add_coin: 0,
                                                              is_win: 0, dan: { dan: 1, star: 1 }, win_repeat: 0, prop: 0 }));
    return;
  }
  room.index++;
  room.answered = [false, false];
  room.open = true;
  room.question = question(room.index);
  room.seats.forEach((s) => s.emit("sendQuestion", { current_topic_index: room.index, question: room.question }));
}

io.on("connection", (socket) => {
  const refuse = (err) => socket.emit("businessError", { code: 9062, err });
  socket.on("matching", (p) => {
    if (!p || typeof p.session_id !== "string" || socket.data.sid) return refuse("bad matching");
    socket.data.sid = p.session_id;
    if (waiting && waiting.connected) {
      const other = waiting;
      waiting = null;
      startRoom(other, socket);
    } else {
      waiting = socket;
    }
  });
  socket.on("readyToGo", (p) => {
    const room = socket.data.room;
    if (!room || !p || p.session_id !== socket.data.sid || p.room_id !== room.id || room.open || p.current_topic_index !== room.index)
      return refuse("out of step");
    room.ready[socket.data.seat] = true;
    if (room.ready[0] && room.ready[1]) next(room);
  });
  socket.on("answerQuestion", (p) => {
    const room = socket.data.room;
    const seat = socket.data.seat;
    if (!room || !p || p.session_id !== socket.data.sid || p.room_id !== room.id || !room.open ||
        p.question_id !== room.question.question_id || room.answered[seat] || typeof p.choice_value !== "string")
      return refuse("out of step");
    const value = parseInt(p.choice_value, 10);
    const add = value === room.question.answer ? 150 : 0;
    room.scores[seat] += add;
    room.answered[seat] = true;
    const end = room.answered[0] && room.answered[1] ? 1 : 0;
    if (end) room.open = false;
    const result = { session_id: socket.data.sid, scores: room.scores[seat], choice_value: value, end, add_scores: add };
    room.seats.forEach((s) => s.emit("answerResult", result));
  });
});

httpServer.listen(0, "127.0.0.1", () => console.log(JSON.stringify({ port: httpServer.address().port })));
