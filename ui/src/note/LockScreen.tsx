import { useState } from "preact/hooks";
import { api } from "../bridge/commands";
import type { NoteActions } from "./model";

export function LockScreen({ actions }: { actions: NoteActions }) {
  const [password, setPassword] = useState("");
  const unlock = async () => {
    if (await actions.unlock(password)) setPassword("");
  };
  return (
    <div class="lock-screen">
      <div class="lock-glyph">🔒</div>
      <div class="lock-text">加密便签 · 请输入主密码解锁</div>
      <input
        type="password"
        class="lock-input"
        placeholder="主密码"
        value={password}
        onInput={(event) => setPassword(event.currentTarget.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter" && !event.isComposing) void unlock();
        }}
      />
      <div class="lock-buttons">
        <button type="button" class="btn primary" onClick={() => void unlock()}>解锁</button>
        <button type="button" class="btn" onClick={() => void api.openSettings().catch(() => undefined)}>去设置</button>
      </div>
      <div class="lock-hint">忘记主密码？可在设置中重置（需重新加密旧便签）</div>
    </div>
  );
}
