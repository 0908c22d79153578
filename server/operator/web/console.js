// The operator console. Everything a player wrote (names, accounts, mail) reaches the page only
// as text nodes: no markup is ever built from data.
"use strict";

let csrf = "";

// ---- small helpers ----

function el(tag, attrs, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attrs || {})) {
    if (key === "class") node.className = value;
    else if (key.startsWith("on")) node.addEventListener(key.slice(2), value);
    else node.setAttribute(key, value);
  }
  for (const child of children) {
    if (child === null || child === undefined) continue;
    node.append(child instanceof Node ? child : document.createTextNode(String(child)));
  }
  return node;
}

function clear(node) {
  while (node.firstChild) node.firstChild.remove();
  return node;
}

function when(seconds) {
  if (!seconds) return "";
  return new Date(seconds * 1000).toISOString().replace("T", " ").slice(0, 16) + " UTC";
}

function notice(text, bad) {
  const box = document.getElementById("notice");
  box.textContent = text;
  box.className = bad ? "notice bad" : "notice";
  box.hidden = false;
  clearTimeout(notice.timer);
  notice.timer = setTimeout(() => { box.hidden = true; }, 4000);
}

async function get(path) {
  const response = await fetch(path, { credentials: "same-origin" });
  if (response.status === 401) { location.reload(); throw new Error("logged out"); }
  const body = await response.json();
  if (!response.ok) throw new Error(body.error || response.statusText);
  return body;
}

async function post(path, payload) {
  const response = await fetch(path, {
    method: "POST",
    credentials: "same-origin",
    headers: { "Content-Type": "application/json", "X-CSRF-Token": csrf },
    body: JSON.stringify(payload),
  });
  const body = await response.json().catch(() => ({}));
  if (!response.ok) throw new Error(body.error || response.statusText);
  return body;
}

function table(columns, rows) {
  return el("table", {},
    el("thead", {}, el("tr", {}, ...columns.map((c) => el("th", {}, c)))),
    el("tbody", {}, ...rows));
}

function badge(state) { return el("span", { class: "badge " + state }, state); }

// ---- review queue ----

async function loadQueue() {
  const state = document.getElementById("queue-state").value;
  const kind = document.getElementById("queue-kind").value;
  const data = await get(`/operator/api/queue?state=${state}&kind=${kind}`);
  // Replaced only once the answer is here, so the list never stands empty in between.
  const box = clear(document.getElementById("queue-list"));
  if (!data.withdrawals.length) {
    box.append(el("div", { class: "empty" }, "Nothing waits here."));
    return;
  }
  const rows = data.withdrawals.map((w) => {
    const actions = el("div", { class: "actions" });
    const act = async (action, reason) => {
      try {
        await post("/operator/api/withdrawal", { id: w.id, action, reason });
        notice(`Withdrawal ${w.id}: ${{ approve: "approved", pay: "marked paid", reject: "rejected" }[action]}.`);
        await loadQueue();
      } catch (e) { notice(e.message, true); }
    };
    if (w.state === "submitted") actions.append(el("button", { class: "approve", onclick: () => act("approve") }, "Approve"));
    if (w.state === "approved") actions.append(el("button", { class: "pay", onclick: () => act("pay") }, "Mark paid"));
    if (w.state === "submitted" || w.state === "approved") {
      const reason = el("input", { placeholder: "reason for the player", maxlength: "300", "aria-label": "reason" });
      actions.append(reason, el("button", {
        class: "reject",
        onclick: () => reason.value.trim() ? act("reject", reason.value.trim()) : notice("Write the reason first.", true),
      }, "Reject"));
    }
    if (w.state === "rejected") actions.append(el("span", { class: "muted small" }, w.reason));
    return el("tr", { "data-id": String(w.id) },
      el("td", { class: "num" }, w.id),
      el("td", { class: "wrap" }, el("a", { href: "#", onclick: (e) => { e.preventDefault(); showPlayer(String(w.user_id)); } }, w.name || "(no name)"),
        el("div", { class: "muted small" }, `#${w.user_id} · ${w.balance} coins`)),
      el("td", {}, w.kind),
      el("td", { class: "num" }, w.amount),
      el("td", { class: "num" }, w.coins),
      el("td", { class: "account" }, w.account),
      el("td", {}, badge(w.state)),
      el("td", { class: "small" }, when(w.created_at)),
      el("td", {}, actions));
  });
  box.append(table(["#", "Player", "Kind", "Amount", "Coins", "Payout account", "State", "Submitted", ""], rows));
}

// ---- players ----

async function showPlayer(query) {
  switchTab("players");
  document.getElementById("player-q").value = query;
  const data = await get("/operator/api/player?q=" + encodeURIComponent(query));
  const view = clear(document.getElementById("player-view"));
  if (!data.player) {
    if (data.matches.length > 1) {
      view.append(el("div", { class: "card" }, el("h3", {}, "Several players match"),
        ...data.matches.map((m) => el("div", {}, el("a", { href: "#", onclick: (e) => { e.preventDefault(); showPlayer(String(m.id)); } },
          `#${m.id} `, m.name)))));
    } else {
      view.append(el("div", { class: "empty" }, "No such player."));
    }
    return;
  }
  const p = data.player;
  const kv = (pairs) => el("dl", { class: "kv" }, ...pairs.flatMap(([k, v]) => [el("dt", {}, k), el("dd", {}, v)]));
  view.append(el("div", { class: "grid" },
    el("div", { class: "card" }, el("h3", {}, "Player"),
      el("div", { class: "stat", id: "player-name" }, p.name),
      kv([["User id", p.id], ["Since", when(p.created_at)], ["Social login", p.social_login ? "linked" : "none"],
          ["Teaser level", p.teaser_level]])),
    el("div", { class: "card" }, el("h3", {}, "Balances"),
      kv([["Coins", el("span", { id: "player-coins" }, p.balances.coin)], ["Lanterns", p.balances.lanterns],
          ["Energy", p.balances.energy]])),
    el("div", { class: "card" }, el("h3", {}, "Quiz and battles"),
      kv([["Right answers", p.quiz.right], ["Wrong answers", p.quiz.wrong], ["Best game", p.quiz.best_game],
          ["In a game now", p.quiz.in_game ? `yes, question ${p.quiz.questions_this_game}` : "no"],
          ["Dan", p.battle.dan], ["Stars", p.battle.star],
          ["Battles won / lost / drawn", `${p.battle.wins} / ${p.battle.losses} / ${p.battle.draws}`],
          ["Win streak", p.battle.win_streak]]))));

  view.append(el("h3", { class: "section-title" }, "Withdrawals"));
  view.append(p.withdrawals.length
    ? table(["#", "Kind", "Amount", "Account", "State", "Changed", "Reason"], p.withdrawals.map((w) => el("tr", {},
        el("td", { class: "num" }, w.id), el("td", {}, w.kind), el("td", { class: "num" }, w.amount),
        el("td", { class: "account" }, w.account), el("td", {}, badge(w.state)), el("td", { class: "small" }, when(w.updated_at)),
        el("td", { class: "small wrap" }, w.reason))))
    : el("div", { class: "empty" }, "No withdrawals."));

  view.append(el("h3", { class: "section-title" }, "Recent commands"));
  view.append(p.recent_commands.length
    ? table(["When", "Command", "Answer"], p.recent_commands.map((c) => el("tr", {},
        el("td", { class: "small" }, when(c.at)), el("td", {}, c.command), el("td", { class: "num" }, c.code))))
    : el("div", { class: "empty" }, "No commands since the server started."));

  for (const t of p.tables) view.append(el("h3", { class: "section-title" }, t.title), dataTable(t));

  const subject = el("input", { id: "mail-subject", placeholder: "subject", maxlength: "80" });
  const content = el("textarea", { id: "mail-content", placeholder: "message", maxlength: "1000" });
  const mailList = el("div", { id: "player-mail" }, ...(p.mail.length
    ? p.mail.map((m) => el("div", { class: "mail-item" }, el("strong", {}, m.subject), " ",
        el("span", { class: "muted small" }, when(m.at) + (m.read ? " · read" : " · unread")), el("div", {}, m.content)))
    : [el("div", { class: "muted" }, "No mail.")]));
  view.append(el("div", { class: "grid section-title" },
    el("div", { class: "card" }, el("h3", {}, "Mail"), mailList),
    el("form", { class: "card mail-form", id: "mail-form", onsubmit: async (e) => {
      e.preventDefault();
      try {
        await post("/operator/api/mail", { user_id: p.id, subject: subject.value, content: content.value });
        notice("Mail sent.");
        await showPlayer(String(p.id));
      } catch (err) { notice(err.message, true); }
    } }, el("h3", {}, "Send mail"), subject, content, el("button", { type: "submit", class: "primary" }, "Send"))));
}

function dataTable(t) {
  if (!t.rows.length) return el("div", { class: "empty" }, "Nothing yet.");
  return table(t.columns, t.rows.map((r) => el("tr", {}, ...r.map((cell) => el("td", { class: "wrap" }, cell)))));
}

// ---- figures: bar charts drawn as SVG ----

const palette = ["#3d5bd9", "#23a83a", "#e29a00", "#7b4dff", "#d9423b", "#11a5b8", "#8a94a8"];
const SVG = "http://www.w3.org/2000/svg";

function svg(tag, attrs) {
  const node = document.createElementNS(SVG, tag);
  for (const [k, v] of Object.entries(attrs)) node.setAttribute(k, String(v));
  return node;
}

// Bars per label, the series stacked: positive values up from the axis, negative ones down.
function barChart(title, labels, series, every) {
  const width = 1180, height = 220, left = 66, bottom = 24, top = 10;
  let maxUp = 0, maxDown = 0;
  labels.forEach((_, i) => {
    let up = 0, down = 0;
    for (const s of series) { const v = s.values[i] || 0; if (v > 0) up += v; else down -= v; }
    maxUp = Math.max(maxUp, up); maxDown = Math.max(maxDown, down);
  });
  const span = Math.max(maxUp + maxDown, 1);
  const plot = height - bottom - top;
  const zero = top + plot * (maxUp / span);
  const step = (width - left) / Math.max(labels.length, 1);
  const chart = svg("svg", { viewBox: `0 0 ${width} ${height}`, width: "100%", role: "img", "aria-label": title });
  chart.append(svg("line", { x1: left, x2: width, y1: zero, y2: zero, stroke: "#c7d1e6" }));
  for (const [value, y] of [[maxUp, top], [-maxDown, height - bottom]]) {
    if (!value) continue;
    const label = svg("text", { x: left - 6, y: y + 4, "text-anchor": "end" });
    label.textContent = String(value);
    chart.append(label);
  }
  labels.forEach((name, i) => {
    let up = zero, down = zero;
    series.forEach((s, k) => {
      const v = s.values[i] || 0;
      if (!v) return;
      const h = plot * Math.abs(v) / span;
      const y = v > 0 ? (up -= h) : down;
      if (v < 0) down += h;
      const bar = svg("rect", { x: left + i * step + step * 0.15, y, width: step * 0.7, height: Math.max(h, 1),
                                fill: s.color || palette[k % palette.length], rx: 2 });
      const tip = svg("title", {});
      tip.textContent = `${name} · ${s.name}: ${v}`;
      bar.append(tip);
      chart.append(bar);
    });
    if (i % every === 0) {
      const label = svg("text", { x: left + i * step + step / 2, y: height - 6, "text-anchor": "middle" });
      label.textContent = name;
      chart.append(label);
    }
  });
  const legend = el("div", { class: "legend" }, ...series.map((s, k) => {
    const item = el("span", {}, s.name);
    item.style.setProperty("--swatch", s.color || palette[k % palette.length]);
    return item;
  }));
  return el("figure", { class: "card" }, el("figcaption", {}, title), chart, legend);
}

async function loadFigures() {
  const f = await get("/operator/api/figures");
  const view = clear(document.getElementById("figures-view"));
  // The busiest commands each get a colour; the rest are summed as "other".
  const commands = Object.entries(f.requests).map(([name, values]) => ({ name, values, total: values.reduce((a, b) => a + b, 0) }))
    .sort((a, b) => b.total - a.total);
  const shown = commands.slice(0, 6);
  if (commands.length > 6) {
    const other = new Array(f.minutes.length).fill(0);
    for (const c of commands.slice(6)) c.values.forEach((v, i) => { other[i] += v; });
    shown.push({ name: "other", values: other, color: "#8a94a8" });
  }
  const minutes = f.minutes.map((m) => new Date(m * 1000).toISOString().slice(11, 16));
  view.append(barChart("Requests per minute by command (last hour, UTC)", minutes, shown, 10));
  const coins = [];
  f.coins.forEach((c) => {
    if (c.paid.some((v) => v)) coins.push({ name: `${c.source} paid`, values: c.paid });
    if (c.spent.some((v) => v)) coins.push({ name: `${c.source} spent`, values: c.spent.map((v) => -v) });
  });
  view.append(barChart("Coins paid (up) and spent (down) per day by source", f.days, coins, 1));
  const states = Object.keys(f.withdrawals);
  const colours = { submitted: "#e29a00", approved: "#23a83a", paid: "#7b4dff", rejected: "#d9423b" };
  view.append(barChart("Withdrawals by state", states,
    states.map((s, i) => ({ name: `${s} (${f.withdrawals[s]})`, color: colours[s], values: states.map((_, j) => (i === j ? f.withdrawals[s] : 0)) })), 1));
}

// ---- draws ----

async function loadDraws() {
  const data = await get("/operator/api/draws");
  const view = clear(document.getElementById("draws-view"));
  if (!data.tables.length) {
    view.append(el("div", { class: "empty" }, "No draws run on this server yet."));
    return;
  }
  for (const t of data.tables) view.append(el("h3", { class: "section-title" }, t.title), dataTable(t));
}

// ---- tabs and start ----

const loaders = { queue: loadQueue, figures: loadFigures, draws: loadDraws, players: async () => {} };

function switchTab(name) {
  for (const button of document.querySelectorAll("#tabs .tab")) button.classList.toggle("active", button.dataset.tab === name);
  for (const section of document.querySelectorAll("main > section")) section.hidden = section.id !== name;
}

async function openTab(name) {
  switchTab(name);
  try { await loaders[name](); } catch (e) { notice(e.message, true); }
}

document.addEventListener("DOMContentLoaded", async () => {
  try {
    csrf = (await get("/operator/api/session")).csrf;
  } catch (e) {
    return;
  }
  for (const button of document.querySelectorAll("#tabs .tab")) button.addEventListener("click", () => openTab(button.dataset.tab));
  document.getElementById("queue-state").addEventListener("change", () => openTab("queue"));
  document.getElementById("queue-kind").addEventListener("change", () => openTab("queue"));
  document.getElementById("queue-refresh").addEventListener("click", () => openTab("queue"));
  document.getElementById("figures-refresh").addEventListener("click", () => openTab("figures"));
  document.getElementById("draws-refresh").addEventListener("click", () => openTab("draws"));
  document.getElementById("player-search").addEventListener("submit", (e) => {
    e.preventDefault();
    const q = document.getElementById("player-q").value.trim();
    if (q) showPlayer(q).catch((err) => notice(err.message, true));
  });
  document.getElementById("logout").addEventListener("click", async () => {
    try { await post("/operator/logout", {}); } finally { location.reload(); }
  });
  await openTab("queue");
});
