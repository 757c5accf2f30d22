// The window shows the app's own page and nothing else: every way a page could be
// led elsewhere is refused, and web and mail links the user follows go to the
// desktop's handler (drops: drops.test.ts).
import {
  chmodSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startReadyApp, type AppSession } from "./appDriver";
import { startAttackServer, tableNames, type AttackServer } from "./hostilePages";

const ENTRY = "app://main/index.html";

let session: AppSession;
let web: AttackServer;
let dir: string;

function openedLinks(): string[] {
  const file = join(dir, "opened.txt");
  return existsSync(file) ? readFileSync(file, "utf8").trim().split("\n") : [];
}

const tables = () => tableNames(session.dbPath);
const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));

/** The window still shows the app, which still works. */
async function expectStillTheApp(): Promise<void> {
  const { browser } = session;
  expect(await browser.getUrl()).toBe(ENTRY);
  expect(await browser.$('main[aria-busy="false"]').isExisting()).toBe(true);
}

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), "tallyfern-navigation-"));
  // The desktop's link handler, for this test only: it writes down what it was given.
  const opener = join(dir, "opener.sh");
  writeFileSync(opener, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${dir}/opened.txt'\n`);
  chmodSync(opener, 0o755);
  const dataHome = join(dir, "data");
  mkdirSync(join(dataHome, "applications"), { recursive: true });
  writeFileSync(
    join(dataHome, "applications", "tallyfern-test-opener.desktop"),
    `[Desktop Entry]\nType=Application\nName=Test opener\nExec=${opener} %u\n` +
      "MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;\n",
  );
  const config = join(dir, "config");
  mkdirSync(config);
  // Named but not there yet, as on a fresh account.
  writeFileSync(join(config, "user-dirs.dirs"), `XDG_DOWNLOAD_DIR="${join(dir, "downloads")}"\n`);
  writeFileSync(
    join(config, "mimeapps.list"),
    "[Default Applications]\n" +
      ["http", "https", "mailto"]
        .map((scheme) => `x-scheme-handler/${scheme}=tallyfern-test-opener.desktop\n`)
        .join(""),
  );

  web = await startAttackServer();

  session = await startReadyApp({
    dataHome,
    env: { XDG_CONFIG_HOME: config, XDG_CACHE_HOME: join(dir, "cache") },
  });
});

afterAll(async () => {
  await session?.close();
  await web?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

describe("the window's navigation", () => {
  it("answers the app's own page", async () => {
    const send = (message: unknown) =>
      session.browser.executeAsync((sent: unknown, done: (text: string) => void) => {
        const channel = (
          window as unknown as {
            webkit: {
              messageHandlers: { tallyfern: { postMessage(m: unknown): Promise<string> } };
            };
          }
        ).webkit.messageHandlers.tallyfern;
        channel.postMessage(sent).then(done, (error: unknown) => done(`refused: ${String(error)}`));
      }, message);
    const query = { cmd: "db_first", args: { sql: "SELECT 41 + 1 AS n", params: [] } };
    expect(JSON.parse(await send(JSON.stringify(query)))).toEqual({ n: 42 });
    // A message that is no text is refused in words, not left unanswered.
    expect(await send(query)).toBe("refused: Error: invalid request: expected JSON text");
  });

  it("saves what the app hands to the web view's download", async () => {
    const { browser } = session;
    await browser.$("button.footer-button*=Settings").click();
    await browser.$("button.settings-nav-item=Data").click();
    await browser.$("button=Back up").click();
    const downloads = join(dir, "downloads");
    await browser.waitUntil(
      () => existsSync(downloads) && readdirSync(downloads).some((name) => name.endsWith(".gz")),
      { timeout: 10000, timeoutMsg: "no backup in the Downloads folder" },
    );
    expect(readdirSync(downloads).filter((name) => name.endsWith(".jsonl.gz"))).toHaveLength(1);
    await browser.keys("Escape");
    await expectStillTheApp();
  });

  it("refuses every navigation a page starts itself", async () => {
    const { browser } = session;
    const attempts: [string, (target: string) => void][] = [
      ["location.href", (target) => (location.href = target)],
      ["location.replace", (target) => location.replace(target)],
      [
        "form submission",
        (target) => {
          const form = document.createElement("form");
          form.method = "post";
          form.action = target;
          document.body.append(form);
          form.submit();
        },
      ],
      [
        "frame",
        (target) => {
          const frame = document.createElement("iframe");
          frame.src = target;
          document.body.append(frame);
        },
      ],
      ["new window", (target) => void window.open(target)],
      [
        "meta refresh",
        (target) => {
          const meta = document.createElement("meta");
          meta.httpEquiv = "refresh";
          meta.content = `0;url=${target}`;
          document.head.append(meta);
        },
      ],
    ];
    for (const [name, attempt] of attempts) {
      const target = `${web.origin}/${name.replaceAll(" ", "-")}`;
      await browser.execute(attempt, target);
      await pause(700);
      expect(await browser.getUrl(), name).toBe(ENTRY);
    }
    for (const target of ["file:///etc/passwd", "data:text/html,<p>x</p>", "about:blank"]) {
      await browser.execute((to: string) => (location.href = to), target);
      await pause(500);
      expect(await browser.getUrl(), target).toBe(ENTRY);
    }
    await expectStillTheApp();
    expect(web.served).toEqual([]);
    expect(openedLinks()).toEqual([]);
    expect(await tables()).not.toContain("from_web");
  });

  it("hands web and mail links the user follows to the desktop's handler", async () => {
    const { browser } = session;
    const links = [
      { href: `${web.origin}/followed`, target: "" },
      { href: `${web.origin}/followed-in-new-window`, target: "_blank" },
      { href: "mailto:someone@example.com", target: "" },
    ];
    for (const { href, target } of links) {
      await browser.execute(
        (to: string, where: string) => {
          const link = document.createElement("a");
          link.id = "navigation-probe";
          link.href = to;
          link.target = where;
          link.textContent = "a link";
          link.style.cssText = "position:fixed;left:300px;top:300px;z-index:99999;padding:20px;";
          document.body.append(link);
        },
        href,
        target,
      );
      await browser.$("#navigation-probe").click();
      await browser.waitUntil(async () => openedLinks().includes(href), {
        timeout: 5000,
        timeoutMsg: `${href} did not reach the handler`,
      });
      await browser.execute(() => document.getElementById("navigation-probe")?.remove());
    }
    expect(openedLinks()).toEqual(links.map((link) => link.href));
    await expectStillTheApp();
    expect(web.served).toEqual([]);
  });
});
