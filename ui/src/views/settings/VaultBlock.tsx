import { useState } from "preact/hooks";
import { api } from "../../bridge/commands";
import { playConfirmationChime } from "../../chime";
import { textFrom } from "./fields";
import type { SettingsModel } from "./model";

function vaultState(hasPassword: boolean, unlocked: boolean): string {
  if (unlocked) return "✅ 已解锁";
  return hasPassword ? "🔒 已设置未解锁" : "未设置";
}

export function VaultBlock({ model }: { model: SettingsModel }) {
  const [oldPassword, setOldPassword] = useState("");
  const [newPassword, setNewPassword] = useState("");
  const { hasPassword = false, unlocked = false, encryptedCount = 0 } = model.data.vault ?? {};

  const setPassword = async () => {
    const ok = await model.attempt(async () => {
      await api.vaultSetPassword(hasPassword && oldPassword !== "" ? oldPassword : null, newPassword);
      await model.refreshVault();
    });
    if (!ok) return;
    setOldPassword("");
    setNewPassword("");
    playConfirmationChime();
    model.toast("主密码已设置，加密功能已解锁", "ok");
  };
  const unlock = () => model.attempt(async () => {
    await api.vaultUnlock(newPassword);
    await model.refreshVault();
    setNewPassword("");
  }, "主密码已解锁");
  const lock = () => model.attempt(async () => {
    await api.vaultLock();
    await model.refreshVault();
  }, "已锁定");

  return (
    <div class="vault-block">
      <div class="vault-title">加密便签主密码</div>
      <div class="hint"> 状态：{vaultState(hasPassword, unlocked)} · 已加密便签 {encryptedCount} 张 </div>
      <div class="vault-row">
        {hasPassword && (
          <input type="password" class="input w150" placeholder="旧主密码" value={oldPassword}
            onInput={(e) => setOldPassword(textFrom(e))} />
        )}
        <input type="password" class="input w150" placeholder={hasPassword ? "新主密码" : "设置主密码"}
          value={newPassword} onInput={(e) => setNewPassword(textFrom(e))} />
        <button type="button" class="btn" onClick={() => void setPassword()}>
          {hasPassword ? "更换主密码" : "设置主密码"}
        </button>
        {hasPassword && !unlocked && <button type="button" class="btn" onClick={() => void unlock()}>解锁</button>}
        {unlocked && <button type="button" class="btn" onClick={() => void lock()}>锁定</button>}
      </div>
    </div>
  );
}
