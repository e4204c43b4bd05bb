// Prints how long a keystroke takes in a big note: a 10,000-item checklist
// and a 1 MB text. Run: npm run bench (builds first). Figures, not a test.
import { makeNote } from "../tests/browser/harness.mjs";
import { startHarness } from "../tests/browser/harness.mjs";

const KEYS = 20;
const nextFrame = (page) => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve))));

async function keystrokes(page, field) {
  await page.focus(field);
  const times = [];
  for (let i = 0; i < KEYS; i++) {
    const start = performance.now();
    await page.keyboard.press("a");
    await nextFrame(page);
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return { median: times[KEYS >> 1], worst: times[KEYS - 1] };
}

/** A change announced by the core (its own store's echo, a sync) makes the view read the note again. */
async function rereadTime(page) {
  await page.waitForTimeout(800);
  const start = performance.now();
  await page.evaluate(() => new Promise((resolve) => {
    const before = window.__fake.calls.length;
    window.__quillpad.dispatch("note://changed", '"n1"');
    const done = () => (window.__fake.calls.length > before ? setTimeout(() => requestAnimationFrame(resolve)) : setTimeout(done));
    done();
  }));
  return performance.now() - start;
}

const CASES = [
  {
    name: "checklist of 10,000 items",
    note: { todo: true, content: Array.from({ length: 10_000 }, (_, i) => `item ${i}`).join("\n") },
    field: ".check-text",
  },
  { name: "text of 1 MB", note: { content: "一二三四五六七八九十\n".repeat(95_000) }, field: ".note-editor" },
];

const harness = await startHarness();
for (const { name, note, field } of CASES) {
  const opened = performance.now();
  const page = await harness.open("note/n1", { notes: [makeNote(note)] }, { width: 300, height: 400 });
  await page.waitForSelector(field);
  await nextFrame(page);
  const shown = performance.now() - opened;
  const { median, worst } = await keystrokes(page, field);
  const reread = await rereadTime(page);
  console.log(`${name}: shown after ${shown.toFixed(0)} ms; per key median ${median.toFixed(1)} ms, worst ${worst.toFixed(1)} ms;`
    + ` re-read after a change ${reread.toFixed(0)} ms`);
  await harness.closePages();
}
await harness.close();
