import { api } from "../../bridge/commands";
import type { Group, Note } from "../../types";
import type { NoteActions } from "../model";
import { MenuItem, PanelTitle, Separator } from "./Panel";

interface GroupsPanelProps {
  note: Note;
  groups: Group[];
  actions: NoteActions;
  close(): void;
}

export function GroupsPanel({ note, groups, actions, close }: GroupsPanelProps) {
  const assign = async (groupId: string | null) => {
    try {
      await api.assignNoteGroup(note.id, groupId);
    } catch {
      return;
    }
    await actions.refreshNote();
    await actions.refreshGroups();
    close();
  };
  const manage = () => {
    api.openSettings().catch(() => undefined);
    close();
  };
  return (
    <>
      <PanelTitle>分配分组</PanelTitle>
      <MenuItem dim={note.groupId == null} onClick={() => void assign(null)}>无分组</MenuItem>
      {groups.map((group) => (
        <MenuItem key={group.id} title={group.name} onClick={() => void assign(group.id)}>{group.name}</MenuItem>
      ))}
      <Separator />
      <MenuItem onClick={manage}>管理分组…</MenuItem>
    </>
  );
}
