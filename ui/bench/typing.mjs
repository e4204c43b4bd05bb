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
  console.log(`${name}: shown after ${shown.toFixed(0)} ms; per key median ${median.toFixed(1)} ms, worst ${worst.toFixed(1)} ms`);
  await harness.closePages();
}
await harness.close();
