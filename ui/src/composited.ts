import { listen } from "./bridge/events";
import { win } from "./bridge/window";

// Without a compositing manager transparent pixels turn black, so rounded
// window corners would show black wedges: draw square ones instead.
function setComposited(composited: boolean): void {
  document.documentElement.classList.toggle("square-corners", !composited);
}

export function watchComposited(): void {
  listen("shell://composited", setComposited);
  win.isComposited().then(setComposited, () => undefined);
}
