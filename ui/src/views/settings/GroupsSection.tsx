import { useState } from "preact/hooks";
import type { Group } from "../../types";
import { textFrom } from "./fields";
import type { SettingsProps } from "./model";
import { RenameDialog } from "./RenameDialog";

export function GroupsSection({ state, store }: SettingsProps) {
  const { groups } = state;
  const [renaming, setRenaming] = useState<Group | null>(null);
  const finishRename = (name: string | null) => {
    const group = renaming;
    setRenaming(null);
    if (group) void store.renameGroup(group, name);
  };
  return (
    <section>
      <h2 class="section-heading tight">分组管理</h2>
      <p class="hint groups-hint">在便签「⋯」菜单中把便签归入分组；删除分组不影响便签。</p>
      <div class="button-row gap8 w480 groups-add">
        <input type="text" class="input" placeholder="新分组名称" value={state.drafts.groupName}
          onInput={(e) => store.editDraft("groupName", textFrom(e))}
          onKeyDown={(e) => {
            if (e.key === "Enter" && !e.isComposing) void store.addGroup();
          }} />
        <button type="button" class="btn primary nowrap" onClick={() => void store.addGroup()}>添加</button>
      </div>
      <div class="form-column gap8 w480">
        {groups.length === 0 && <div class="hint">还没有分组</div>}
        {groups.map((group) => (
          <div key={group.id} class="group-row">
            <span class="group-name" title={group.name}>📁 {group.name}</span>
            <span class="grow" />
            <button type="button" class="btn small" onClick={() => setRenaming(group)}>改名</button>
            <button type="button" class="btn danger small" onClick={() => void store.deleteGroup(group)}>删除</button>
          </div>
        ))}
      </div>
      {renaming && <RenameDialog group={renaming} done={finishRename} />}
    </section>
  );
}
