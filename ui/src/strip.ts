export interface StripMark {
  width: number;
  height: number;
  done: boolean;
}

const MAX_MARKS = 6;

/** One bar per non-blank line, sized by the line's length, for the folded strip of a docked note. */
export function stripMarks(content: string, edge: string | null): StripMark[] {
  const top = edge === "top";
  return content
    .split("\n")
    .filter((line) => line.trim() !== "")
    .slice(0, MAX_MARKS)
    .map((line) => {
      const length = Array.from(line).length;
      const width = top ? Math.min(46, 10 + 1.6 * length) : Math.min(30, 6 + 1.1 * length);
      return { width: Math.round(width * 100) / 100, height: top ? 5 : 4, done: /^\[[xX]\]/.test(line) };
    });
}
