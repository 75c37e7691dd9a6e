// What Asyncify costs: the same program built with it (build/web) and
// without it (build/web-plain, where nothing can wait), run side by side in
// headless Chromium on the adapter's virtual clock, so that no wait sleeps
// and only the program's own work is timed. Prints the sizes and the time
// a frame of wiredemo takes in each, alternating runs; asserts nothing.
//   node tests/web/asyncify_bench.mjs --with build/web --without build/web-plain
import { statSync } from "node:fs";
import { join } from "node:path";
import puppeteer from "puppeteer-core";
import { serve } from "../../platform/web/serve.mjs";

function option(name, fallback) {
  const i = process.argv.indexOf("--" + name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}
const builds = { Asyncify: option("with", "build/web"), plain: option("without", "build/web-plain") };
const chromium = option("chromium", process.env.CHROMIUM || "/usr/bin/chromium");
const FRAMES = Number(option("frames", "5000"));
const ROUNDS = Number(option("rounds", "5"));

const size = (dir, f) => statSync(join(dir, f)).size;
for (const [name, dir] of Object.entries(builds)) {
  const line = ["flipdemo", "wiredemo"]
    .map((p) => `${p} ${size(dir, p + ".wasm")} + ${size(dir, p + ".js")}`)
    .join(", ");
  console.log(`${name.padEnd(8)} wasm + js bytes: ${line}`);
}

const servers = {};
for (const [name, dir] of Object.entries(builds)) servers[name] = await serve(dir, 0);
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args: ["--no-sandbox"] });
const times = { Asyncify: [], plain: [] };
try {
  const page = await browser.newPage();
  for (let round = 0; round < ROUNDS; ++round) {
    for (const name of Object.keys(builds)) {
      await page.goto(servers[name].url +
        `?program=wiredemo&clock=virtual&args=--frames%20${FRAMES}%20--keep-mode`);
      await page.waitForFunction(() => window.vgaPage.run && window.vgaPage.run.ended,
        { timeout: 120000 });
      const out = await page.evaluate(() => document.getElementById("output").textContent);
      const m = /(\d+) frames in ([\d.]+) s/.exec(out);
      if (!m) throw new Error(`${name}: no frame rate in "${out}"`);
      times[name].push((Number(m[2]) * 1000) / Number(m[1]));
    }
  }
} finally {
  await browser.close();
  for (const s of Object.values(servers)) s.server.close();
}
const median = (a) => [...a].sort((x, y) => x - y)[a.length >> 1];
for (const name of Object.keys(times))
  console.log(`${name.padEnd(8)} wiredemo, ms a frame (median of ${ROUNDS}): ${median(times[name]).toFixed(3)}` +
    `  [${times[name].map((t) => t.toFixed(3)).join(" ")}]`);
console.log(`Asyncify / plain: ${(median(times.Asyncify) / median(times.plain)).toFixed(2)}`);
