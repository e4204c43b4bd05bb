/** Where the pointer last really moved, in screen coordinates. */
let last: { x: number; y: number } | undefined;

document.addEventListener("mousemove", (event) => {
  last = { x: event.screenX, y: event.screenY };
}, { capture: true, passive: true });

export function lastPointer(): { x: number; y: number } | undefined {
  return last;
}

/**
 * True when a pointer event happened somewhere else than `before`. When the
 * view under a resting pointer is swapped, the page reports the pointer as
 * entering the new element although nothing moved.
 */
export function pointerMovedSince(before: { x: number; y: number } | undefined, event: MouseEvent): boolean {
  return !before || before.x !== event.screenX || before.y !== event.screenY;
}
