import { PALETTE } from "../../palette";
import type { Note } from "../../types";
import type { NoteActions } from "../model";
import { PanelTitle } from "./Panel";

const OPACITY_PRESETS = [1, 0.85, 0.7];

export function ColourPanel({ note, actions }: { note: Note; actions: NoteActions }) {
  const opacity = note.opacity ?? 1;
  return (
    <>
      <PanelTitle>颜色</PanelTitle>
      <div class="colour-grid">
        {PALETTE.map((scheme) => (
          <button
            key={scheme.key}
            type="button"
            class={`colour-dot${scheme.key === note.color ? " current" : ""}`}
            title={scheme.label}
            style={{ background: scheme.background }}
            onClick={() => void actions.patch({ color: scheme.key })}
          />
        ))}
      </div>
      <PanelTitle>透明度</PanelTitle>
      <div class="preset-row">
        {OPACITY_PRESETS.map((value) => (
          <button key={value} type="button" class="preset" onClick={() => void actions.patch({ opacity: value })}>
            {`${Math.round(value * 100)}% `}
          </button>
        ))}
        <input
          type="range"
          class="opacity-slider"
          min="0.3"
          max="1"
          step="0.05"
          value={opacity}
          title="自定义透明度"
          onInput={(event) => void actions.patch({ opacity: Number(event.currentTarget.value) })}
        />
      </div>
    </>
  );
}
