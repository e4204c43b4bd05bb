export interface ChecklistItem {
  done: boolean;
  text: string;
}

// "[" + blank/x/X + "]" and at most one whitespace character after it.
const MARK = /^\[([ xX])\]\s?/;

export function parseChecklist(text: string): ChecklistItem[] {
  return text.split("\n").map((line) => {
    const mark = MARK.exec(line);
    if (!mark) return { done: false, text: line };
    return { done: mark[1] !== " ", text: line.slice(mark[0].length) };
  });
}

/** Blank marks are read but never written: an open item is its text alone. */
export function writeChecklist(items: readonly ChecklistItem[]): string {
  return items.map((item) => (item.done ? `[x] ${item.text}` : item.text)).join("\n");
}
