import { useRef } from "preact/hooks";
import { stripMarks } from "../strip";
import type { NoteActions } from "./model";

interface StripProps {
  content: string;
  edge: string | null;
  actions: NoteActions;
  /** The strip took the place of the unfolded note, under wherever the pointer rests. */
  replacedCard: boolean;
}

// Longer than the window takes to shrink to the strip after folding.
const FOLD_SETTLE_MS = 500;
const STRIP_MAX_PX = 40;

/**
 * The note folds under a resting pointer: the strip is drawn while the
 * window still has the note's size, and the page reports the pointer as
 * entering it although nothing moved. Such an enter, in a window that is not
 * yet strip-sized right after folding, does not unfold the note.
 */
function foldingUnderPointer(foldedAt: number): boolean {
  const stillNoteSized = window.innerWidth > STRIP_MAX_PX && window.innerHeight > STRIP_MAX_PX;
  return stillNoteSized && performance.now() - foldedAt < FOLD_SETTLE_MS;
}

export function Strip({ content, edge, actions, replacedCard }: StripProps) {
  const foldedAt = useRef(performance.now());
  // Asked once per visit: the moves inside the strip must not repeat it, but
  // each new entry must, as the core may have declined the last one.
  const unfoldAsked = useRef(false);
  const entered = () => {
    if (unfoldAsked.current || (replacedCard && foldingUnderPointer(foldedAt.current))) return;
    unfoldAsked.current = true;
    actions.pointerEnteredStrip();
  };
  const left = () => void (unfoldAsked.current = false);
  return (
    <div
      class={`note-strip${edge === "top" ? " top" : ""}`}
      onMouseEnter={entered}
      onMouseMove={entered}
      onMouseLeave={left}
      onClick={() => actions.expand()}
    >
      {stripMarks(content, edge).map((mark, index) => (
        <span
          key={index}
          class={`strip-mark${mark.done ? " done" : ""}`}
          style={{ width: `${mark.width}px`, height: `${mark.height}px` }}
        />
      ))}
    </div>
  );
}
