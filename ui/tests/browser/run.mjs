// Runs every *.test.mjs of this folder against the built page set, once with
// the fake core behind WebKit's message handlers and once behind WebView2's
// chrome.webview (`--host=webkit` or `--host=webview2` runs one of them).
// Each test module exports `tests`: a list of { name, run(harness) }.
import { readdir } from "node:fs/promises";
import { startHarness } from "./harness.mjs";

const here = new URL("./", import.meta.url);
const args = process.argv.slice(2);
const hostArg = args.find((a) => a.startsWith("--host="));
const hosts = hostArg ? [hostArg.slice("--host=".length)] : ["webkit", "webview2"];
const filter = args.find((a) => !a.startsWith("--"));
const files = (await readdir(here)).filter((f) => f.endsWith(".test.mjs")).sort();
let passed = 0;
let failed = 0;

async function runHost(host) {
  const harness = await startHarness({ host });
  for (const file of files) {
    const { tests } = await import(new URL(file, here));
    for (const test of tests) {
      const name = `[${host}] ${file.replace(".test.mjs", "")}: ${test.name}`;
      if (filter && !name.includes(filter)) continue;
      harness.errors.length = 0;
      try {
        await test.run(harness);
        if (harness.errors.length) throw new Error(`page errors: ${harness.errors.join(" | ")}`);
        passed++;
        console.log(`ok   ${name}`);
      } catch (err) {
        failed++;
        console.log(`FAIL ${name}\n     ${String(err?.stack ?? err).split("\n").slice(0, 6).join("\n     ")}`);
      } finally {
        await harness.closePages();
      }
    }
  }
  await harness.close();
}

for (const host of hosts) await runHost(host);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
