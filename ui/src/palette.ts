export interface Scheme {
  key: string;
  label: string;
  background: string;
  accent: string;
  text: string;
  muted: string;
}

export const PALETTE: readonly Scheme[] = [
  { key: "amber", label: "琥珀", background: "#FFF7C2", accent: "#E8A93D", text: "#4A3800", muted: "rgba(74,56,0,.55)" },
  { key: "green", label: "薄荷绿", background: "#D9F6C6", accent: "#5BB56A", text: "#1E3D0F", muted: "rgba(30,61,15,.55)" },
  { key: "blue", label: "天青蓝", background: "#CDE5FF", accent: "#3E8ED0", text: "#0F2A44", muted: "rgba(15,42,68,.55)" },
  { key: "pink", label: "樱粉", background: "#FFD9E8", accent: "#E26A9A", text: "#4A0F2A", muted: "rgba(74,15,42,.55)" },
  { key: "purple", label: "雾紫", background: "#E7DBFF", accent: "#8B5CF6", text: "#2A1548", muted: "rgba(42,21,72,.55)" },
  { key: "mint", label: "青碧", background: "#C8F5EA", accent: "#2FB79B", text: "#0B382E", muted: "rgba(11,56,46,.55)" },
  { key: "coral", label: "珊瑚橙", background: "#FFE0CF", accent: "#F0784A", text: "#4A1608", muted: "rgba(74,22,8,.55)" },
  { key: "teal", label: "墨青", background: "#CFEDEF", accent: "#2E9AA6", text: "#0A3338", muted: "rgba(10,51,56,.55)" },
  { key: "graphite", label: "石墨灰", background: "#E8E9EB", accent: "#6B7280", text: "#1F2430", muted: "rgba(31,36,48,.55)" },
  { key: "dark", label: "深空灰", background: "#232B3A", accent: "#38BDF8", text: "#E5F3FF", muted: "rgba(229,243,255,.5)" },
  { key: "midnight", label: "午夜蓝", background: "#101B33", accent: "#818CF8", text: "#DDE6FF", muted: "rgba(221,230,255,.5)" },
  { key: "black", label: "曜黑", background: "#17181C", accent: "#F5A623", text: "#F2F2F2", muted: "rgba(242,242,242,.5)" },
];

export function findScheme(key: string | null | undefined): Scheme {
  return PALETTE.find((scheme) => scheme.key === key) ?? PALETTE[0];
}

export type NoteVariables = Record<"--nb-solid" | "--na" | "--nt" | "--nm", string>;

/**
 * The card is painted opaque whatever the note's opacity: the shell makes the
 * whole window see-through. WebKitGTK without acceleration paints each update
 * of a transparent page over the previous pixels, so a translucent card would
 * grow opaque wherever it is repainted (typing, hovers).
 */
export function schemeVariables(colorKey: string | null | undefined): NoteVariables {
  const scheme = findScheme(colorKey);
  return {
    "--nb-solid": scheme.background,
    "--na": scheme.accent,
    "--nt": scheme.text,
    "--nm": scheme.muted,
  };
}
