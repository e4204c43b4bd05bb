type InputEvent = { currentTarget: HTMLInputElement };

/** Reads a number field; an empty or unreadable entry keeps the last number. */
export function numberFrom(event: InputEvent, last: number): number {
  const value = event.currentTarget.valueAsNumber;
  return Number.isFinite(value) ? value : last;
}

export const textFrom = (event: InputEvent) => event.currentTarget.value;
export const checkedFrom = (event: InputEvent) => event.currentTarget.checked;
