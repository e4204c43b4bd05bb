// Text helpers of the notes list: what a row shows and where a query matches.
import { noteExcerpt } from "../../excerpt";
import type { Note } from "../../types";

export const BLANK_TITLE = "（空白便签）";
export const LOCKED_TITLE = "🔐 已加密，解锁后可见";

/** The query with every lone surrogate replaced, so that it always travels as valid text. */
export function wellFormed(query: string): string {
  return query.replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g, "\uFFFD");
}

/** Lower case where that keeps the length, so positions in the result are positions in the text. */
function fold(text: string): string {
  return text.replace(/\p{Lu}/gu, (c) => {
    const lower = c.toLowerCase();
    return lower.length === c.length ? lower : c;
  });
}

/** Where `query` first occurs in `text`, ignoring letter case; null when it does not. */
export function findMatch(text: string, query: string): [number, number] | null {
  if (query === "") return null;
  const at = fold(text).indexOf(fold(query));
  return at < 0 ? null : [at, at + query.length];
}

/** The row's first line. */
export function rowTitle(note: Note): string {
  if (note.locked) return LOCKED_TITLE;
  return noteExcerpt(note.content) || BLANK_TITLE;
}

const SNIPPET_BEFORE = 12;
const SNIPPET_LENGTH = 60;

/** A piece of the text around the first match, for a match the title does not show. */
export function matchSnippet(note: Note, query: string): string {
  if (note.locked || query === "" || findMatch(rowTitle(note), query)) return "";
  const match = findMatch(note.content, query);
  if (!match) return "";
  const start = Math.max(0, match[0] - SNIPPET_BEFORE);
  const piece = note.content.slice(start, start + Math.max(SNIPPET_LENGTH, query.length + SNIPPET_BEFORE));
  return (start > 0 ? "…" : "") + piece.replace(/\s+/g, " ");
}

/** Newest change first. */
export function byNewestChange(a: Note, b: Note): number {
  return b.updatedAt - a.updatedAt;
}
