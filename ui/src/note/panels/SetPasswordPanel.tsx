import { useState } from "preact/hooks";
import type { NoteActions } from "../model";
import type { PanelControls } from "../panelState";
import { PanelTitle } from "./Panel";
import { setPasswordAndEncrypt } from "./vaultActions";

interface SetPasswordPanelProps {
  noteId: string;
  actions: NoteActions;
  panels: PanelControls;
}

export function SetPasswordPanel({ noteId, actions, panels }: SetPasswordPanelProps) {
  const [password, setPassword] = useState("");
  const submit = async () => {
    if (await setPasswordAndEncrypt(noteId, password, actions, panels)) setPassword("");
  };
  return (
    <>
      <PanelTitle>设置加密主密码（至少 4 位）</PanelTitle>
      <input
        type="password"
        class="input"
        placeholder="主密码"
        value={password}
        autoFocus
        onInput={(event) => setPassword(event.currentTarget.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter" && !event.isComposing) void submit();
        }}
      />
      <div class="panel-buttons">
        <button type="button" class="btn primary grow" onClick={() => void submit()}>确定并加密</button>
        <button type="button" class="btn" onClick={() => panels.close()}>取消</button>
      </div>
    </>
  );
}
