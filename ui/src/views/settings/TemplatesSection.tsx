import type { TemplatesConfig } from "../../types";
import { textFrom } from "./fields";
import type { SettingsProps } from "./model";

const TEMPLATE_SAMPLE = `{
  "name": "客服标准话术",
  "content": "1. 您好，很高兴为您服务，请问有什么可以帮您？\\n2. 关于发货时间…",
  "todo": false,
  "color": "blue",
  "fontSize": 14
}`;

export function TemplatesSection({ state, store, templates }: SettingsProps & { templates: TemplatesConfig }) {
  return (
    <section>
      <h2 class="section-heading tight">统一模板下发</h2>
      <p class="hint section-hint">
        {" 管理员将模板文件（"}<code>*.note.json</code>
        {"，含 name/content/todo/color/fontSize 字段）放入公司共享目录， 各电脑一键拉取为公司公告/话术便签（只读，自动更新）。 "}
      </p>
      <div class="form-column w560 gap14">
        <label class="form-stack">
          {" 模板目录 "}
          <input type="text" class="input" value={templates.dir} placeholder={"\\\\server\\share\\templates"}
            onInput={(e) => store.editConfig("templates", { dir: textFrom(e) })} />
        </label>
        <div class="hint">当前已下发 {state.templates?.pushedCount ?? 0} 张只读便签。</div>
        <div class="button-row">
          <button type="button" class="btn" onClick={() => void store.saveTemplates()}>保存目录</button>
          <button type="button" class="btn primary" disabled={state.pulling} onClick={() => void store.pullTemplates()}>
            {state.pulling ? "拉取中…" : "同步模板"}
          </button>
        </div>
        <details class="template-sample">
          <summary>模板文件格式示例</summary>
          <pre class="selectable">{TEMPLATE_SAMPLE}</pre>
        </details>
      </div>
    </section>
  );
}
