import { useState } from "preact/hooks";
import { api } from "../../bridge/commands";
import type { Group } from "../../types";
import { textFrom } from "./fields";
import type { SettingsModel } from "./model";

export function GroupsSection({ model }: { model: SettingsModel }) {
  const [name, setName] = useState("");
  const { groups } = model.data;

  const add = async () => {
    const trimmed = name.trim();
    if (!trimmed) return;
    await model.attempt(async () => {
      await api.upsertGroup({ id: "", name: trimmed, color: null, sort: groups.length });
      setName("");
      await model.refreshGroups();
    }, "分组已添加");
  };
  const rename = async (group: Group) => {
    const answer = window.prompt("修改分组名", group.name)?.trim();
    if (!answer || answer === group.name) return;
    await model.attempt(async () => {
      await api.upsertGroup({ ...group, name: answer });
      await model.refreshGroups();
    });
  };
  const remove = (group: Group) => model.attempt(async () => {
    await api.deleteGroup(group.id);
    await model.refreshGroups();
  }, "分组已删除（便签保留为无分组）");

  return (
    <section>
      <h2 class="section-heading tight">分组管理</h2>
      <p class="hint groups-hint">在便签「⋯」菜单中把便签归入分组；删除分组不影响便签。</p>
      <div class="button-row gap8 w480 groups-add">
        <input type="text" class="input" placeholder="新分组名称" value={name}
          onInput={(e) => setName(textFrom(e))}
          onKeyDown={(e) => {
            if (e.key === "Enter" && !e.isComposing) void add();
          }} />
        <button type="button" class="btn primary nowrap" onClick={() => void add()}>添加</button>
      </div>
      <div class="form-column gap8 w480">
        {groups.length === 0 && <div class="hint">还没有分组</div>}
        {groups.map((group) => (
          <div key={group.id} class="group-row">
            <span class="group-name">📁 {group.name}</span>
            <span class="grow" />
            <button type="button" class="btn small" onClick={() => void rename(group)}>改名</button>
            <button type="button" class="btn danger small" onClick={() => void remove(group)}>删除</button>
          </div>
        ))}
      </div>
    </section>
  );
}
