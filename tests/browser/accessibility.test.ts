// axe-core over the Inbox and the settings dialog in every colour scheme, light
// and dark: no serious or critical violation, text contrast included.
import AxeBuilder from "@axe-core/playwright";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { SCHEME_IDS } from "../../ui/views/theme/schemes";
import { openApp, waitForReady, type AppPage } from "../support/browser";

const pad = (n: number) => String(n).padStart(2, "0");
function dayFromToday(days: number) {
  const d = new Date();
  d.setDate(d.getDate() + days);
  return {
    date: `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`,
    time: null,
    recurrence: null,
  };
}

let app: AppPage;
beforeAll(async () => {
  app = await openApp({
    width: 1280,
    height: 800,
    seed: {
      projects: [{ id: "w", name: "Work" }],
      tasks: [
        { id: "a", title: "buy milk", due: dayFromToday(1) },
        { id: "d", title: "dentist", due: dayFromToday(0), priority: 3 },
        { id: "e", title: "file taxes", due: dayFromToday(-2), priority: 4 },
        { id: "b", title: "call mom", projectId: "w", priority: 1 },
        { id: "c", title: "pay rent", priority: 2, completedAt: "2026-01-02T10:00:00.000Z" },
      ],
    },
  });
});
afterAll(() => app?.close());

/** Serious and critical violations, each as "rule: first target (summary)". */
async function violations(page: Page, include?: string): Promise<string[]> {
  let builder = new AxeBuilder({ page }).withTags(["wcag2a", "wcag2aa", "wcag21aa"]);
  if (include) builder = builder.include(include);
  const result = await builder.analyze();
  return result.violations
    .filter((v) => v.impact === "serious" || v.impact === "critical")
    .flatMap((v) =>
      v.nodes.map((node) => `${v.id}: ${node.target.join(" ")} ${node.failureSummary ?? ""}`),
    );
}

async function useTheme(page: Page, mode: "light" | "dark", scheme: string) {
  await page.evaluate(
    ([m, s]) => {
      localStorage.setItem("tallyfern.theme", m);
      localStorage.setItem("tallyfern.scheme", s);
    },
    [mode, scheme],
  );
  await page.reload();
  await waitForReady(page);
}

describe.each(["light", "dark"] as const)("%s", (mode) => {
  it.each(SCHEME_IDS)("%s: the Inbox and the settings dialog", async (scheme) => {
    const { page } = app;
    await useTheme(page, mode, scheme);
    await page.getByRole("button", { name: "Inbox" }).click();
    await page.locator("h1.view-title", { hasText: "Inbox" }).waitFor();
    expect(await violations(page)).toEqual([]);
    await page.getByRole("button", { name: "Settings" }).click();
    const dialog = page.getByRole("dialog", { name: "Settings" });
    for (const section of ["Sync", "Theme", "Font size"]) {
      await dialog.getByRole("button", { name: section, exact: true }).click();
      expect(await violations(page, ".settings-dialog")).toEqual([]);
    }
    await page.keyboard.press("Escape");
  });
});
