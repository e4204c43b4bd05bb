// Serves dist/ on 127.0.0.1, drives Debian's chromium through playwright-core
// and installs the fake core into every page.
import { createServer } from "node:http";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { extname, join } from "node:path";
import { chromium } from "playwright-core";

const DIST = new URL("../../dist/", import.meta.url).pathname;
const TYPES = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css" };
// The same limits the core puts on the page set: a stray inline script or eval fails here too.
const CSP = "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; connect-src 'self'";
const fakeCoreSource = await readFile(new URL("./fakeCore.js", import.meta.url), "utf8");

function serveDist() {
  const server = createServer(async (req, res) => {
    const path = new URL(req.url, "http://x").pathname.replace(/^\/+/, "") || "index.html";
    if (path === "favicon.ico") return res.writeHead(204).end();
    try {
      const body = await readFile(join(DIST, path.replace(/\.\./g, "")));
      res.writeHead(200, { "content-type": TYPES[extname(path)] ?? "application/octet-stream", "content-security-policy": CSP });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

/** `host`: which web view the fake core plays, "webkit" or "webview2" (docs/bridge.md). */
export async function startHarness({ host = "webkit" } = {}) {
  const server = await serveDist();
  const userDataDir = await mkdtemp(join(tmpdir(), "quillpad-ui-chromium-"));
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: "/usr/bin/chromium",
    headless: true,
    viewport: { width: 340, height: 300 },
    args: [
      "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
    ],
  });
  const baseUrl = `http://127.0.0.1:${server.address().port}/index.html`;
  const errors = [];
  const pages = [];

  /** Opens a page at a route with the fake core holding the given scenario. */
  async function open(hash, scenario = {}, viewport) {
    const page = await context.newPage();
    pages.push(page);
    if (viewport) await page.setViewportSize(viewport);
    page.on("pageerror", (err) => errors.push(err.message));
    page.on("console", (msg) => {
      if (msg.type() === "error") errors.push(msg.text());
    });
    await page.addInitScript(`(${fakeCoreSource})(${JSON.stringify({ host, ...scenario })})`);
    await page.goto(`${baseUrl}#${hash}`);
    return page;
  }

  async function closePages() {
    await Promise.all(pages.splice(0).map((page) => page.close()));
  }

  async function close() {
    await context.close();
    server.close();
    await rm(userDataDir, { recursive: true, force: true });
  }

  return { open, closePages, close, errors, host };
}

export function makeNote(fields = {}) {
  return {
    id: "n1", content: "", color: "amber", fontSize: 14, opacity: 1, pinned: false,
    x: 100, y: 100, width: 300, height: 260, ox: null, oy: null, ow: null, oh: null,
    collapsed: false, edge: null, todo: false, remindAt: null, remindFired: false, groupId: null,
    encrypted: false, readonly: false, source: null, deleted: false, device: "desk-1",
    contentHash: "", createdAt: new Date(2025, 2, 7, 9, 5).getTime(), updatedAt: 0, locked: false,
    ...fields,
  };
}

/** Commands the page sent, optionally only those of one name. */
export function calls(page, command) {
  return page.evaluate((name) => window.__fake.calls.filter((c) => !name || c.command === name), command);
}

export const windowOps = (page) => page.evaluate(() => window.__fake.windowOps);

/** Sends an event the way the fake's host delivers it; resolves once it is handed over. */
export const dispatch = async (page, name, payload) => {
  await page.evaluate(([n, p]) => window.__fake.emit(n, p), [name, payload]);
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
};

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * The page's size in a window of `width` x `height` at the desktop's text
 * scale (GDK_DPI_SCALE): the web view zooms the whole page by the scale, so
 * the page lays itself out in a window that many times smaller.
 */
export const zoomedViewport = ({ width, height, text = 1 }) => ({ width: Math.floor(width / text), height: Math.floor(height / text) });
