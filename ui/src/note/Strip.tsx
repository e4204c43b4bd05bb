import { useRef } from "preact/hooks";
import { lastPointer, pointerMovedSince } from "../pointer";
import { stripMarks } from "../strip";
import type { NoteActions } from "./model";

interface StripProps {
  content: string;
  edge: string | null;
  actions: NoteActions;
}

export function Strip({ content, edge, actions }: StripProps) {
  // The note folds under a resting pointer; only a real move into the strip unfolds it.
  const pointerWhenFolded = useRef(lastPointer());
  const unfoldAsked = useRef(false);
  const entered = (event: MouseEvent) => {
    if (unfoldAsked.current || !pointerMovedSince(pointerWhenFolded.current, event)) return;
    unfoldAsked.current = true;
    actions.pointerEnteredStrip();
  };
  return (
    <div
      class={`note-strip${edge === "top" ? " top" : ""}`}
      onMouseEnter={entered}
      onMouseMove={entered}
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
