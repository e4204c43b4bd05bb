// Bundles the page set into dist/: index.html, app.js, app.css and nothing else,
// because the core embeds exactly these three files.
import { build } from "esbuild";
import { copyFile, mkdir, rm } from "node:fs/promises";

const outdir = new URL("./dist/", import.meta.url).pathname;
await rm(outdir, { recursive: true, force: true });
await mkdir(outdir, { recursive: true });
await build({
  entryPoints: { app: "src/main.tsx" },
  outdir,
  bundle: true,
  format: "iife",
  target: ["es2020", "safari16"],
  jsx: "automatic",
  jsxImportSource: "preact",
  minify: true,
  legalComments: "none",
  logLevel: "warning",
});
await copyFile("src/index.html", `${outdir}index.html`);
