import { PALETTE } from "../../palette";
import type { GeneralConfig } from "../../types";
import { checkedFrom, textFrom } from "./fields";
import type { SettingsProps } from "./model";
import { NUMBER_FIELDS } from "./store";
import { VaultBlock } from "./VaultBlock";

export const HOTKEY_CHOICES = ["Ctrl+Alt+N", "Alt+N", "Ctrl+Shift+N", "Ctrl+Alt+S", ""];

export function GeneralSection({ state, store, general }: SettingsProps & { general: GeneralConfig }) {
  const edit = (change: Partial<GeneralConfig>) => store.editConfig("general", change);
  const devicePlaceholder = state.sync?.deviceName || "默认取主机名";
  return (
    <section>
      <h2 class="section-heading">通用</h2>
      <div class="form-column w480">
        <label class="form-row first">
          <input type="checkbox" checked={general.autoStart} onChange={(e) => edit({ autoStart: checkedFrom(e) })} />
          {" 开机自动启动（后台常驻托盘） "}
        </label>
        <label class="form-row">
          {" 新建便签热键 "}
          <select class="input w180" value={general.hotkey} onChange={(e) => edit({ hotkey: e.currentTarget.value })}>
            {HOTKEY_CHOICES.map((key) => <option key={key} value={key}>{key || "禁用"}</option>)}
          </select>
        </label>
        <label class="form-row">
          {" 新便签默认颜色 "}
          <select class="input w180" value={general.defaultColor}
            onChange={(e) => edit({ defaultColor: e.currentTarget.value })}>
            {PALETTE.map((scheme) => <option key={scheme.key} value={scheme.key}>{scheme.label}</option>)}
          </select>
        </label>
        <label class="form-row">
          {" 新便签默认字号 "}
          <input type="number" class="input w90" min={NUMBER_FIELDS.defaultFontSize.min} max={NUMBER_FIELDS.defaultFontSize.max} step="1"
            value={state.drafts.defaultFontSize}
            onInput={(e) => store.editDraft("defaultFontSize", textFrom(e))} />
        </label>
        <label class="form-row">
          {" 新便签默认置顶 "}
          <input type="checkbox" checked={general.newNoteOnTop}
            onChange={(e) => edit({ newNoteOnTop: checkedFrom(e) })} />
        </label>
        <label class="form-row">
          {" 本机显示名（同步域内） "}
          <input type="text" class="input w180" placeholder={devicePlaceholder} value={general.deviceName}
            onInput={(e) => edit({ deviceName: textFrom(e) })} />
        </label>
        <VaultBlock state={state} store={store} />
        <div class="form-actions">
          <button type="button" class="btn primary" onClick={() => void store.saveGeneral()}>保存通用设置</button>
        </div>
      </div>
    </section>
  );
}
