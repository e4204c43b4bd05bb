import { useEffect, useState } from "preact/hooks";
import type { SyncConfig } from "../../types";
import { checkedFrom, textFrom } from "./fields";
import type { SettingsProps } from "./model";
import { NUMBER_FIELDS, syncDirError, syncStatusLine } from "./store";

const SAMPLE_SYNC_DIR = "\\\\192.168.1.20\\share\\quillpad";
/** How often the status line is read again while the section is shown. */
const STATUS_PERIOD_MS = 3000;

export function SyncSection({ state, store, sync }: SettingsProps & { sync: SyncConfig }) {
  const edit = (change: Partial<SyncConfig>) => store.editConfig("sync", change);
  // The folder is judged only once the user has typed in it.
  const [dirTyped, setDirTyped] = useState(false);
  const dirError = dirTyped ? syncDirError(sync.dir) : null;
  const status = syncStatusLine(state.sync);
  useEffect(() => {
    const timer = setInterval(() => void store.refreshSync(), STATUS_PERIOD_MS);
    return () => clearInterval(timer);
  }, [store]);
  return (
    <section>
      <h2 class="section-heading tight">多端同步</h2>
      <p class="hint section-hint">
        {" 办公室电脑写的，回家笔记本上接着看。两台电脑都安装Tacklo并把同步目录指向同一个共享位置 （例如 Nerova 互通的共享目录 UNC 路径），便签即自动实时同步。 "}
      </p>
      <div class="form-column w560 gap14">
        <label class="form-row">
          <input type="checkbox" checked={sync.enabled} onChange={(e) => edit({ enabled: checkedFrom(e) })} />
          {" 启用多端同步 "}
        </label>
        <label class="form-stack">
          {" 同步域目录（共享路径） "}
          <input type="text" class="input" value={sync.dir} placeholder={`${SAMPLE_SYNC_DIR} 或本地测试目录`}
            aria-invalid={dirError !== null}
            onInput={(e) => {
              setDirTyped(true);
              edit({ dir: textFrom(e) });
            }} />
          {dirError && <span class="field-error">{dirError}</span>}
        </label>
        <label class="form-stack">
          {" 拉取轮询间隔（秒） "}
          <input type="number" class="input w110" min={NUMBER_FIELDS.intervalSec.min} max={NUMBER_FIELDS.intervalSec.max} step="1"
            value={state.drafts.intervalSec}
            onInput={(e) => store.editDraft("intervalSec", textFrom(e))} />
        </label>
        <div class="hint">
          {" 本机设备 ID："}<code class="selectable">{state.sync?.deviceId ?? ""}</code>
          <br />
          {"冲突策略：最后编辑胜 + 保留副本（数据不丢）。 "}
        </div>
        {status && <div class={status.failed ? "sync-status field-error" : "sync-status hint"} role="status">{status.text}</div>}
        <div class="button-row">
          <button type="button" class="btn primary" onClick={() => void store.saveSync()}>保存同步配置</button>
          <button type="button" class="btn" disabled={state.syncing} onClick={() => void store.syncNow()}>
            {state.syncing ? "同步中…" : "立即同步"}
          </button>
        </div>
      </div>
    </section>
  );
}
