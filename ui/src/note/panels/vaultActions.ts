import { api } from "../../bridge/commands";
import { errorText } from "../../bridge/native";
import type { NoteActions } from "../model";
import type { PanelControls } from "../panelState";

// Encryption rewrites the stored text and the view then re-reads it without
// the typing guard, so pending typing is stored first or it would be lost.

export async function encryptNote(id: string, actions: NoteActions, panels: PanelControls): Promise<void> {
  try {
    await actions.store();
    const status = await api.vaultStatus();
    if (!status.hasPassword) {
      panels.switchTo("password");
      return;
    }
    if (!status.unlocked) {
      actions.toast("请先在设置中解锁主密码");
      panels.close();
      return;
    }
    await api.vaultEncryptNote(id);
  } catch {
    return;
  }
  await actions.reread(false);
  panels.close();
  actions.toast("已加密", "ok");
}

export async function decryptNote(id: string, actions: NoteActions, panels: PanelControls): Promise<void> {
  try {
    await actions.store();
    await api.vaultDecryptNote(id);
  } catch {
    return;
  }
  await actions.reread(false);
  panels.close();
  actions.toast("已解除加密", "ok");
}

export const MIN_PASSWORD_LENGTH = 4;

/** Sets (or confirms) the master password and encrypts the note; answers whether it worked. */
export async function setPasswordAndEncrypt(
  id: string, password: string, actions: NoteActions, panels: PanelControls,
): Promise<boolean> {
  if (password.length < MIN_PASSWORD_LENGTH) {
    actions.toast("主密码至少 4 位");
    return false;
  }
  try {
    await actions.store();
    const status = await api.vaultStatus();
    await api.vaultSetPassword(status.hasPassword ? password : null, password);
    await api.vaultEncryptNote(id);
  } catch (err) {
    actions.toast(errorText(err));
    return false;
  }
  await actions.reread(false);
  panels.close();
  actions.toast("已加密（主密码已就绪）", "ok");
  return true;
}
