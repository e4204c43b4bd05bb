import { api } from "../../bridge/commands";
import type { Note } from "../../types";
import type { NoteActions } from "../model";
import type { PanelControls } from "../panelState";
import { MenuItem, Separator } from "./Panel";
import { decryptNote, encryptNote } from "./vaultActions";

interface MoreMenuProps {
  note: Note;
  actions: NoteActions;
  panels: PanelControls;
  deleteArmed: boolean;
  armDelete(): void;
}

export function MoreMenu({ note, actions, panels, deleteArmed, armDelete }: MoreMenuProps) {
  const openSettings = () => {
    api.openSettings().catch(() => undefined);
    panels.close();
  };
  const hide = () => {
    panels.close();
    void actions.hide();
  };
  return (
    <>
      <MenuItem onClick={() => panels.switchTo("groups")}>📁 分组…</MenuItem>
      {note.encrypted
        ? <MenuItem onClick={() => void decryptNote(note.id, actions, panels)}>🔓 解除加密</MenuItem>
        : <MenuItem onClick={() => void encryptNote(note.id, actions, panels)}>🔒 加密此便签</MenuItem>}
      <Separator />
      <MenuItem onClick={openSettings}>⚙ 设置</MenuItem>
      <MenuItem onClick={hide}>🙈 隐藏便签</MenuItem>
      <Separator />
      {deleteArmed
        ? <MenuItem danger onClick={() => void actions.remove()}>⚠ 确认删除？</MenuItem>
        : <MenuItem danger onClick={armDelete}>🗑 删除便签…</MenuItem>}
    </>
  );
}
