// Long-polling exchanges written out request by request, for comparing a server with the
// reference one. Prints one JSON line per observation, then {"done": true}.
// Usage: node polling_probe.js URL SCENARIO
//   close-while-polling   a poll waits while the client posts its close packet
//   poll-waits-at-probe   a poll waits while the WebSocket probe is answered
//   poll-after-probe      the first poll after the probe is answered
//   second-websocket      another WebSocket with the sid of an upgraded session
const http = require("http");
const WebSocket = require("ws");

const [base, scenario] = process.argv.slice(2);
const { hostname, port, host } = new URL(base);
const poll = (sid) => `/socket.io/?EIO=4&transport=polling${sid ? `&sid=${sid}` : ""}`;
const print = (o) => console.log(JSON.stringify(o));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// One request on a connection of its own.
function request(method, path, body) {
  return new Promise((resolve) => {
    const headers = body === undefined ? {} : { "Content-Type": "text/plain;charset=UTF-8", "Content-Length": Buffer.byteLength(body) };
    const req = http.request({ hostname, port, path, method, agent: false, headers }, (res) => {
      let data = "";
      res.setEncoding("utf8");
      res.on("data", (chunk) => (data += chunk));
      res.on("end", () => resolve({ status: res.statusCode, body: data }));
    });
    req.on("error", (e) => resolve({ status: 0, body: String(e.message) }));
    if (body !== undefined) req.write(body);
    req.end();
  });
}

async function open() {
  const r = await request("GET", poll());
  return JSON.parse(r.body.slice(1)).sid;
}

// A WebSocket for `sid` whose text messages can be awaited one by one.
function websocket(sid) {
  const ws = new WebSocket(`ws://${host}/socket.io/?EIO=4&transport=websocket&sid=${sid}`);
  const queue = [];
  const waiting = [];
  ws.on("message", (data) => {
    const text = data.toString();
    if (waiting.length) waiting.shift()(text);
    else queue.push(text);
  });
  ws.next = () => (queue.length ? Promise.resolve(queue.shift()) : new Promise((r) => waiting.push(r)));
  ws.opened = new Promise((r) => ws.once("open", r));
  return ws;
}

async function probe(sid) {
  const ws = websocket(sid);
  await ws.opened;
  ws.send("2probe");
  print({ probe: await ws.next() });
  return ws;
}

// Completes the upgrade and connects to "/" over the WebSocket.
async function upgrade(ws) {
  ws.send("5");
  ws.send("40");
  print({ connect: (await ws.next()).slice(0, 3) });
}

const scenarios = {
  "close-while-polling": async () => {
    const sid = await open();
    const waiting = request("GET", poll(sid));
    await sleep(200);
    print({ post: (await request("POST", poll(sid), "1")).status });
    print({ waiting: await waiting });
    print({ after: (await request("GET", poll(sid))).status });
  },
  "poll-waits-at-probe": async () => {
    const sid = await open();
    const waiting = request("GET", poll(sid));
    await sleep(200);
    const ws = await probe(sid);
    print({ waiting: await waiting });
    await upgrade(ws);
    ws.close();
  },
  "poll-after-probe": async () => {
    const sid = await open();
    const ws = await probe(sid);
    print({ poll: await request("GET", poll(sid)) });
    await upgrade(ws);
    ws.close();
  },
  "second-websocket": async () => {
    const sid = await open();
    const first = await probe(sid);
    first.send("5");
    await sleep(100);
    const second = websocket(sid);
    let opened = false;
    second.on("open", () => (opened = true));
    second.on("error", () => {});
    const code = await new Promise((r) => second.on("close", r));
    print({ second: { opened, code } });
    first.send("40");
    print({ connect: (await first.next()).slice(0, 3) });
    first.close();
  },
};

setTimeout(() => { print({ timeout: true }); process.exit(0); }, 10000);
scenarios[scenario]().then(() => { print({ done: true }); process.exit(0); });
