import type { NoteActions } from "./model";

interface EditorProps {
  text: string;
  fontSize: number;
  readonly: boolean;
  actions: NoteActions;
}

export function Editor({ text, fontSize, readonly, actions }: EditorProps) {
  return (
    <textarea
      class="note-editor"
      value={text}
      placeholder="随手记录…"
      readOnly={readonly}
      spellcheck={false}
      style={{ fontSize: `${fontSize}px` }}
      onInput={(event) => actions.editText(event.currentTarget.value)}
      onBlur={() => void actions.store()}
    />
  );
}
