// The browser build played as on a phone: headless Chromium at 393 x 851 CSS pixels, device pixel ratio 2.75,
// touch and a mobile user agent, against the page served from 127.0.0.1.
//   node browser.mjs PAGE_DIR [SCREENSHOT.png]
// Chromium comes from the system (Debian's package) or $CHROMIUM; nothing is downloaded.
import {execFileSync} from "node:child_process";
import {createReadStream, existsSync, mkdirSync, statSync} from "node:fs";
import {createServer} from "node:http";
import {dirname, extname, join, normalize, resolve} from "node:path";
import puppeteer from "puppeteer-core";

const kPhone = {width: 393, height: 851, deviceScaleFactor: 2.75, isMobile: true, hasTouch: true};
const kUserAgent = "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) " +
                   "Chrome/126.0.0.0 Mobile Safari/537.36";
// The game's canvas is 540 x 960 points, fitted 9:16 into the viewport.
const kCanvas = {width: 540, height: 960};
const kPlayButton = {x: 270, y: 478};
const kQuitButton = {x: 270, y: 766};
const kFieldTaps = 10;
const kTypes = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                ".webmanifest": "application/manifest+json", ".png": "image/png",
                ".data": "application/octet-stream"};

const pageDir = resolve(process.argv[2] ?? "build/web/page");
const screenshotPath = resolve(process.argv[3] ?? join(pageDir, "..", "screens", "phone-game.png"));
let passed = 0;
let failed = 0;

function check(condition, what) {
  if (condition) {
    passed += 1;
    console.log(`ok: ${what}`);
  } else {
    failed += 1;
    console.log(`FAILED: ${what}`);
  }
}

function serve(directory) {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname));
    let file = join(directory, path);
    if (!file.startsWith(directory)) file = directory;
    if (existsSync(file) && statSync(file).isDirectory()) file = join(file, "index.html");
    if (!existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {"Content-Type": kTypes[extname(file)] ?? "application/octet-stream",
                             "Cache-Control": "no-cache"});
    createReadStream(file).pipe(response);
  });
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done(server)));
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("which", [name], {encoding: "utf8"}).trim();
    } catch {
      // not this one
    }
  }
  throw new Error("no chromium on PATH (scripts/web installs Debian's) and $CHROMIUM is not set");
}

function toPage(point) {
  const scale = Math.min(kPhone.width / kCanvas.width, kPhone.height / kCanvas.height);
  return {x: (kPhone.width - kCanvas.width * scale) / 2 + point.x * scale,
          y: (kPhone.height - kCanvas.height * scale) / 2 + point.y * scale};
}

async function tap(page, point) {
  const {x, y} = toPage(point);
  await page.touchscreen.tap(x, y);
}

// The share of screenshot pixels that differ from the letterbox black, and how many colours they hold.
async function picture(page) {
  const data = await page.screenshot({encoding: "base64"});
  return page.evaluate(async (png) => {
    const image = new Image();
    image.src = `data:image/png;base64,${png}`;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    let lit = 0;
    const colours = new Set();
    for (let i = 0; i < pixels.length; i += 4 * 7) {
      if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 24) lit += 1;
      colours.add((pixels[i] >> 4) << 8 | (pixels[i + 1] >> 4) << 4 | pixels[i + 2] >> 4);
    }
    return {lit: lit / (pixels.length / (4 * 7)), colours: colours.size};
  }, data);
}

async function gameRunning(page) {
  await page.waitForFunction(() => typeof Module !== "undefined" && Module.calledRun === true, {timeout: 60000});
  await new Promise((done) => setTimeout(done, 2500));
}

async function bank(page) {
  return page.evaluate(() => Module._velmora_bank_coins());
}

// The bank the store holds for the next visit, as the title reads it.
async function storedBank(page) {
  return page.evaluate(() => Module._velmora_stored_coins());
}

async function startGame(page) {
  await tap(page, kPlayButton);
  await page.waitForFunction(() => Module._velmora_bank_coins() >= 0, {timeout: 20000});
  await new Promise((done) => setTimeout(done, 1500));
}

async function main() {
  let server = await serve(pageDir);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--disable-quic", "--no-first-run", "--autoplay-policy=user-gesture-required"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({executablePath: findChromium(), headless: true, args});
  const problems = [];
  try {
    const page = await browser.newPage();
    await page.setUserAgent(kUserAgent);
    await page.setViewport(kPhone);
    page.on("console", (message) => {
      const text = message.text();
      if (message.type() === "error" || /no installed font/.test(text)) problems.push(text);
    });
    page.on("pageerror", (error) => problems.push(String(error)));
    // Counts the game's requests to start its sound, which a browser grants only after a touch.
    await page.evaluateOnNewDocument(() => {
      window.velmoraAudioResumes = 0;
      const resume = AudioContext.prototype.resume;
      AudioContext.prototype.resume = function () {
        window.velmoraAudioResumes += 1;
        return resume.call(this);
      };
    });

    // A browser without WebAssembly SIMD is told so instead of loading for ever, and fetches nothing of the game.
    const old = await browser.newPage();
    await old.evaluateOnNewDocument(() => { WebAssembly.validate = () => false; });
    const fetched = [];
    old.on("request", (request) => fetched.push(request.url()));
    await old.goto(url, {waitUntil: "load"});
    check(await old.evaluate(() => document.getElementById("status").textContent.includes("cannot run the game")) &&
              !fetched.some((address) => address.endsWith("velmora.js")),
          "a browser without WebAssembly SIMD is told it cannot run the game");
    await old.close();

    await page.goto(url, {waitUntil: "load"});
    await gameRunning(page);
    const title = await picture(page);
    check(title.lit > 0.3 && title.colours > 20,
          `the title is drawn (${(title.lit * 100).toFixed(0)} % lit, ${title.colours} colours)`);
    check(await page.evaluate(() => {
      const style = getComputedStyle(Module.canvas);
      return style.touchAction === "none" && style.userSelect === "none" &&
             Math.abs(Module.canvas.width - innerWidth * devicePixelRatio) <= 1 &&
             Math.abs(Module.canvas.height - innerHeight * devicePixelRatio) <= 1;
    }), "the canvas fills the screen at the device pixel ratio and takes touches for itself");

    const resumesBefore = await page.evaluate(() => window.velmoraAudioResumes);
    await startGame(page);
    check(await page.evaluate(() => window.velmoraAudioResumes) > resumesBefore,
          "the first touch asks the audio context to resume");
    // The pile's own coins fall into the pocket meanwhile and pay the bank, so a tap's coin is counted as a
    // coin new on the field.
    await page.evaluate(() => Module._velmora_mark_coins());
    // Each tap's touch-start and touch-end land between two frames: every one must still drop a coin.
    for (let i = 0; i < kFieldTaps; ++i) {
      await tap(page, {x: 140 + (i * 53) % 260, y: 560});
      await new Promise((done) => setTimeout(done, 120));
    }
    await new Promise((done) => setTimeout(done, 500));
    const dropped = await page.evaluate(() => Module._velmora_new_coins());
    check(dropped === kFieldTaps, `${kFieldTaps} taps on the field drop ${dropped} coins`);
    await new Promise((done) => setTimeout(done, 2500));
    mkdirSync(dirname(screenshotPath), {recursive: true});
    await page.screenshot({path: screenshotPath});

    // The player switches to another app (the page is hidden), and the phone later drops the tab while it is
    // still hidden. The pile pays into the bank until the page stops drawing, so the bank left is the one the
    // hidden page holds. Brought back before the reload, the game would play on and pay a coin more first.
    const other = await browser.newPage();
    await other.bringToFront();
    await new Promise((done) => setTimeout(done, 1500));
    const held = await bank(page);
    const left = await storedBank(page);
    await page.reload({waitUntil: "load"});
    await other.close();
    await page.bringToFront();
    await gameRunning(page);
    const found = await storedBank(page);
    check(left === held && found === left,
          `hiding the page saves the ${held} it held (stored ${left}) and a reload finds them (found ${found})`);

    // The browser takes the WebGL context away and gives it back: the game comes back, not a dead page.
    const reloaded = page.waitForNavigation({waitUntil: "load"});
    await page.evaluate(() => {
      const lose = Module.canvas.getContext("webgl2").getExtension("WEBGL_lose_context");
      lose.loseContext();
      setTimeout(() => lose.restoreContext(), 300);
    });
    await reloaded;
    await gameRunning(page);
    const restored = await picture(page);
    check(restored.lit > 0.3 && restored.colours > 20, "after a lost WebGL context the game draws again");

    await new Promise((done) => server.close(done));
    server = null;
    await page.reload({waitUntil: "load"});
    await gameRunning(page);
    const offline = await picture(page);
    check(offline.lit > 0.3 && offline.colours > 20, "with the server stopped the game still starts");

    // Quit in a tab leaves a page saying that the game has ended, with a way to start again.
    const ended = page.waitForNavigation({waitUntil: "load", timeout: 20000});
    await tap(page, kQuitButton);
    await ended;
    check(await page.evaluate(() => document.body.innerText.includes("The game has ended") &&
                                    document.querySelector("a[href='./']") !== null),
          "Quit leaves a page saying the game has ended, with a link to play again");

    check(problems.length === 0, `the console shows no error${problems.length ? ": " + problems.join(" | ") : ""}`);
  } finally {
    await browser.close();
    if (server) server.close();
  }
  console.log(`screenshot: ${screenshotPath}`);
  console.log(`${passed} passed, ${failed} failed`);
  process.exitCode = failed === 0 ? 0 : 1;
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
