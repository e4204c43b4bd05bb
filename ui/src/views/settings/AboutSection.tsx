import { openWebAddress } from "../../bridge/window";
import type { SettingsProps } from "./model";

export const WEB_SITE = "https://tacklo.example.com/quillpad";

export function AboutSection({ state }: SettingsProps) {
  const { info } = state;
  const open = (event: MouseEvent) => {
    event.preventDefault();
    openWebAddress(WEB_SITE).catch(() => undefined);
  };
  return (
    <section>
      <h2 class="section-heading">关于Tacklo</h2>
      <div class="about-head">
        <div class="logo-tile large">🗒</div>
        <div>
          <div class="about-name">Tacklo Quillpad</div>
          <div class="hint">桌面便签 + 待办提醒 + 多台电脑便签实时同步 · 办公桌面的第二张纸</div>
        </div>
      </div>
      <div class="hint about-lines">
        {" 版本：v"}{info?.version ?? ""}（{info?.portable ? "绿色版" : "安装版"}）
        <br />
        {" 配置目录："}<code class="selectable">{info?.configDir ?? ""}</code>
        <br />
        {" 官网："}<a href={WEB_SITE} onClick={open}>{WEB_SITE}</a>
      </div>
    </section>
  );
}
