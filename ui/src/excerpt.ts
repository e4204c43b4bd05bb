const CHECK_MARK = /^\[[ xX]\]\s?/;
const EXCERPT_LENGTH = 60;

/** First non-blank line of a note, without its checklist mark, cut to 60 characters. */
export function noteExcerpt(content: string | null | undefined): string {
  const line = (content ?? "").split("\n").find((l) => l.trim() !== "");
  if (line === undefined) return "";
  return Array.from(line.replace(CHECK_MARK, "")).slice(0, EXCERPT_LENGTH).join("");
}
