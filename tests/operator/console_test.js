// The operator console in a real browser (Debian's headless Chromium through puppeteer-core):
// a wrong token refused, the login, one withdrawal approved and another rejected, the players'
// balances and mail after it, a mail sent, a script in a player's name shown as text, and the
// figures drawn. tests/server/OperatorBrowserTest starts the server, makes the players and
// withdrawals, runs this and checks the server afterwards.
//
// node console_test.js <base url> <token> <fixture json> <screenshot dir>
//   fixture: {"approve": {"id", "user_id"}, "reject": {"id", "user_id", "name"}}
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync } = require("child_process");
const puppeteer = require("puppeteer-core");

const [base, token, fixtureText, shots] = process.argv.slice(2);
const fixture = JSON.parse(fixtureText);
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); console.log(`${ok ? "ok  " : "FAIL"} ${what}`); };

// The whole run is bounded: a hung page must fail the test, not stall it.
setTimeout(() => { console.log("FAIL the browser test took longer than 90 s"); process.exit(1); }, 90000).unref();

function chromium() {
  if (process.env.PELLUMO_CHROMIUM) return process.env.PELLUMO_CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try { return execFileSync("which", [name]).toString().trim(); } catch (e) { /* next */ }
  }
  throw new Error("no chromium on PATH (scripts/bootstrap installs Debian's chromium) and PELLUMO_CHROMIUM unset");
}

async function main() {
  fs.mkdirSync(shots, { recursive: true });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "pellumo-chromium-"));
  const args = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage", `--user-data-dir=${profile}`];
  // Chromium will not start as root with its sandbox; nobody else needs the sandbox off.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: chromium(), headless: true, args, defaultViewport: { width: 1280, height: 900 } });
  try {
    const page = await browser.newPage();
    page.setDefaultTimeout(15000);
    const consoleErrors = [];
    page.on("pageerror", (e) => consoleErrors.push(String(e)));
    page.on("dialog", async (d) => { consoleErrors.push("a dialog opened: " + d.message()); await d.dismiss(); });
    const shot = (name) => page.screenshot({ path: path.join(shots, name + ".png"), fullPage: true });

    // A wrong token is refused and sets no session.
    await page.goto(base + "/operator/");
    await page.type("#token", "not the operator token");
    await Promise.all([page.waitForNavigation(), page.click("button[type=submit]")]);
    const refused = await page.$eval(".error", (e) => e.textContent).catch(() => "");
    check(refused === "That token is not right.", `a wrong token is refused (${refused})`);
    check((await page.cookies()).every((c) => c.name !== "pellumo_console"), "a refused login sets no cookie");
    await shot("login_refused");

    // The right one opens the console; the cookie is out of the page's reach.
    await page.type("#token", token);
    await Promise.all([page.waitForNavigation(), page.click("button[type=submit]")]);
    await page.waitForSelector("#queue-list table");
    const cookie = (await page.cookies()).find((c) => c.name === "pellumo_console");
    check(cookie && cookie.httpOnly && cookie.sameSite === "Strict", "the session cookie is HttpOnly and SameSite=Strict");
    check(!(await page.evaluate(() => document.cookie)).includes("pellumo_console"), "scripts cannot read the session cookie");

    // The name holding markup and script is shown as text and runs nothing.
    const row = (id) => `#queue-list tr[data-id="${id}"]`;
    const shownName = await page.$eval(`${row(fixture.reject.id)} a`, (a) => a.textContent);
    check(shownName === fixture.reject.name, `a script in a player's name is shown as text (${shownName})`);
    check(await page.evaluate(() => document.querySelectorAll("#queue-list img, #queue-list script").length === 0),
          "no element was made from a player's name");
    check(await page.evaluate(() => window.__pwned === undefined), "nothing a player wrote ran");
    const account = await page.$eval(`${row(fixture.approve.id)} td.account`, (td) => td.textContent);
    check(account === fixture.approve.account, `the review row shows the whole account (${account})`);
    await shot("queue");

    // Approve one, reject the other with a reason.
    const listed = (gone, stays) => page.waitForFunction((g, s) => !document.querySelector(g) &&
      (!s || document.querySelector(s)), {}, gone, stays);
    await page.click(`${row(fixture.approve.id)} button.approve`);
    await listed(row(fixture.approve.id), `${row(fixture.reject.id)} input`);
    await page.type(`${row(fixture.reject.id)} input`, "The account cannot receive payments");
    await page.click(`${row(fixture.reject.id)} button.reject`);
    await listed(row(fixture.reject.id), "#queue-list .empty");
    await page.select("#queue-state", "0");
    await page.waitForSelector(`${row(fixture.reject.id)} .badge.rejected`);
    check(await page.$eval(`${row(fixture.approve.id)} .badge`, (b) => b.textContent) === "approved", "the approved one is approved");
    await shot("queue_after");

    // The players' balances and mail after the review.
    const lookUp = async (id) => {
      await page.click('button[data-tab="players"]');
      await page.$eval("#player-q", (input) => { input.value = ""; });
      await page.type("#player-q", String(id));
      await page.click("#player-search button[type=submit]");
      await page.waitForFunction((want) => {
        const n = document.querySelector("#player-view .kv dd");
        return n && n.textContent === String(want);
      }, {}, id);
    };
    await lookUp(fixture.reject.user_id);
    const rejectedCoins = await page.$eval("#player-coins", (e) => Number(e.textContent));
    check(rejectedCoins === fixture.reject.coins_after, `the rejected player has the coins back (${rejectedCoins})`);
    const rejectedMail = await page.$eval("#player-mail .mail-item strong", (e) => e.textContent);
    check(rejectedMail === "Withdrawal rejected", `the rejected player was mailed (${rejectedMail})`);
    const masked = await page.$eval("#player-view td.account", (e) => e.textContent);
    check(masked.includes("***") && masked !== fixture.reject.account, `the player page masks the account (${masked})`);
    check(await page.$eval("#player-name", (e) => e.textContent) === fixture.reject.name, "the name is text on the player page too");
    await shot("player_rejected");

    await lookUp(fixture.approve.user_id);
    check(await page.$eval("#player-coins", (e) => Number(e.textContent)) === fixture.approve.coins_after,
          "the approved player's coins stay reserved");
    check(await page.$eval("#player-mail .mail-item strong", (e) => e.textContent) === "Withdrawal approved",
          "the approved player was mailed");
    await page.type("#mail-subject", "Thank you");
    await page.type("#mail-content", "Your payment is on its way.");
    await page.click("#mail-form button[type=submit]");
    await page.waitForFunction(() => {
      const first = document.querySelector("#player-mail .mail-item strong");
      return first && first.textContent === "Thank you";
    });
    check(true, "a mail sent from the console is in the player's list");
    await shot("player_approved");

    // The figures, drawn as SVG.
    await page.click('button[data-tab="figures"]');
    await page.waitForSelector("#figures-view figure svg rect");
    const charts = await page.$$eval("#figures-view figure", (f) => f.length);
    check(charts === 3, `three charts (${charts})`);
    check(await page.$$eval("#figures-view svg rect", (r) => r.length) > 3, "the charts have bars");
    await shot("figures");
    await page.click('button[data-tab="draws"]');
    await page.waitForSelector("#draws-view .empty, #draws-view table");
    await shot("draws");
    check(consoleErrors.length === 0, `no script errors or dialogs (${consoleErrors.join("; ")})`);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().then(() => {
  console.log(failures.length ? `${failures.length} check(s) failed` : "all checks passed");
  process.exit(failures.length ? 1 : 0);
}, (e) => {
  console.log("FAIL " + (e && e.stack ? e.stack : e));
  process.exit(1);
});
