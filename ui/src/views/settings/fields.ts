type InputEvent = { currentTarget: HTMLInputElement };

export const textFrom = (event: InputEvent) => event.currentTarget.value;
export const checkedFrom = (event: InputEvent) => event.currentTarget.checked;

export interface WholeRange {
  min: number;
  max: number;
}

/** The text as a whole number when it is written as one (digits only) and lies in the range; else null. */
export function wholeNumberIn(text: string, { min, max }: WholeRange): number | null {
  const trimmed = text.trim();
  if (!/^\d+$/.test(trimmed)) return null;
  const value = Number(trimmed);
  return value >= min && value <= max ? value : null;
}
