// Runs every *.test.mjs of this folder against the built page set.
// Each test module exports `tests`: a list of { name, run(harness) }.
import { readdir } from "node:fs/promises";
import { startHarness } from "./harness.mjs";

const here = new URL("./", import.meta.url);
const filter = process.argv[2];
const files = (await readdir(here)).filter((f) => f.endsWith(".test.mjs")).sort();
const harness = await startHarness();
let passed = 0;
let failed = 0;

for (const file of files) {
  const { tests } = await import(new URL(file, here));
  for (const test of tests) {
    const name = `${file.replace(".test.mjs", "")}: ${test.name}`;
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
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
