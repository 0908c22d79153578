// A raw WebSocket peer for checking wire behaviour: sends the given text frames (one per argument
// after the URL, "@pong" answers every ping from then on, "@wait:MS" pauses) and prints every
// frame received and the close as JSON lines.
// Usage: node raw_probe.js URL [frame|@pong|@wait:MS]...
const WebSocket = require("ws");
const [url, ...steps] = process.argv.slice(2);
const ws = new WebSocket(url);
let pong = false;
const print = (o) => console.log(JSON.stringify(o));
ws.on("message", (data, isBinary) => {
  const text = isBinary ? Buffer.from(data).toString("base64") : data.toString();
  print({ frame: text, binary: isBinary });
  if (!isBinary && text === "2" && pong) ws.send("3");
});
ws.on("close", (code) => { print({ close: code }); process.exit(0); });
ws.on("error", (e) => { print({ error: String(e.message) }); process.exit(0); });
ws.on("open", async () => {
  for (const s of steps) {
    if (s === "@pong") pong = true;
    else if (s.startsWith("@wait:")) await new Promise((r) => setTimeout(r, Number(s.slice(6))));
    else if (s.startsWith("@bin:")) ws.send(Buffer.from(s.slice(5), "base64"));
    else ws.send(s);
  }
});
setTimeout(() => { print({ timeout: true }); process.exit(0); }, Number(process.env.PROBE_LIFETIME_MS || 5000));
