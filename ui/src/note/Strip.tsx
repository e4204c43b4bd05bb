import { stripMarks } from "../strip";
import type { NoteActions } from "./model";

interface StripProps {
  content: string;
  edge: string | null;
  actions: NoteActions;
}

export function Strip({ content, edge, actions }: StripProps) {
  return (
    <div
      class={`note-strip${edge === "top" ? " top" : ""}`}
      onMouseEnter={() => actions.pointerEnteredStrip()}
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
