import { textFrom } from "./fields";
import type { SettingsProps } from "./model";

function vaultState(hasPassword: boolean, unlocked: boolean): string {
  if (unlocked) return "✅ 已解锁";
  return hasPassword ? "🔒 已设置未解锁" : "未设置";
}

export function VaultBlock({ state, store }: SettingsProps) {
  const { hasPassword = false, unlocked = false, encryptedCount = 0 } = state.vault ?? {};
  const { oldPassword, newPassword } = state.drafts;
  // Enter submits what the row's first button would: unlocking a locked vault, else setting the password.
  const submitOnEnter = (event: KeyboardEvent) => {
    if (event.key !== "Enter" || event.isComposing) return;
    void (hasPassword && !unlocked ? store.unlock() : store.setPassword());
  };
  return (
    <div class="vault-block">
      <div class="vault-title">加密便签主密码</div>
      <div class="hint"> 状态：{vaultState(hasPassword, unlocked)} · 已加密便签 {encryptedCount} 张 </div>
      <div class="vault-row">
        {hasPassword && (
          <input type="password" class="input w150" placeholder="旧主密码" value={oldPassword}
            onInput={(e) => store.editDraft("oldPassword", textFrom(e))} onKeyDown={submitOnEnter} />
        )}
        <input type="password" class="input w150" placeholder={hasPassword ? "新主密码" : "设置主密码"}
          value={newPassword} onInput={(e) => store.editDraft("newPassword", textFrom(e))} onKeyDown={submitOnEnter} />
        <button type="button" class="btn" onClick={() => void store.setPassword()}>
          {hasPassword ? "更换主密码" : "设置主密码"}
        </button>
        {hasPassword && !unlocked && <button type="button" class="btn" onClick={() => void store.unlock()}>解锁</button>}
        {unlocked && <button type="button" class="btn" onClick={() => void store.lock()}>锁定</button>}
      </div>
    </div>
  );
}
