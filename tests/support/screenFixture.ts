// The fixed day, data and views the screenshot and layout checks share.
import type { Page } from "playwright-core";
import { openApp, type AppPage } from "./browser";

/** Wednesday 9 December 2026, mid-morning, in the machine's time zone. */
const SCREEN_DAY = new Date(2026, 11, 9, 10, 30);

const at = (minute: number) =>
  `2026-12-0${1 + Math.floor(minute / 60)}T09:${String(minute % 60).padStart(2, "0")}:00.000Z`;
const due = (date: string, time: string | null = null, extra: object = {}) => ({
  date,
  time,
  recurrence: null,
  ...extra,
});
const t = (text: string) => [{ type: "text", text }];
const tripContent = JSON.stringify({
  v: 1,
  blocks: [
    { id: "1", type: "heading", props: { level: 2 }, content: t("Packing list") },
    { id: "2", type: "paragraph", content: t("Things to bring for four days.") },
    { id: "3", type: "checkListItem", props: { checked: true }, content: t("Passport") },
    { id: "4", type: "checkListItem", props: { checked: false }, content: t("Charger") },
    { id: "5", type: "bulletListItem", content: t("Sunscreen") },
  ],
});

const SCREEN_SEED = {
  projects: [
    { id: "work", name: "Work", order: 1, color: "blue", favorite: true },
    { id: "clients", name: "Clients", parentId: "work", order: 1, color: "green" },
    { id: "home", name: "Home", order: 2, color: "red" },
    { id: "old", name: "Old plans", order: 3, archived: true },
  ],
  sections: [{ id: "s1", name: "Proposals", projectId: "clients", createdAt: at(0) }],
  tasks: [
    { id: "t1", title: "gym", createdAt: at(1), due: due("2026-12-09", "07:30") },
    { id: "t2", title: "buy milk", createdAt: at(2), priority: 2 },
    { id: "t3", title: "read 20 pages", createdAt: at(3), due: due("2026-12-10") },
    {
      id: "t4",
      title: "team meeting",
      createdAt: at(4),
      projectId: "work",
      priority: 1,
      due: due("2026-12-09", "14:00", { endTime: "15:00" }),
    },
    {
      id: "t5",
      title: "water the plants",
      createdAt: at(5),
      projectId: "home",
      due: due("2026-12-12", null, {
        recurrence: { unit: "week", interval: 1, fromCompletion: false },
      }),
    },
    { id: "t6", title: "send the quote", createdAt: at(6), projectId: "clients", priority: 3 },
    {
      id: "t7",
      title: "draft the offer",
      createdAt: at(7),
      projectId: "clients",
      sectionId: "s1",
      due: due("2026-12-07"),
    },
    {
      id: "t8",
      title: "pay rent",
      createdAt: at(8),
      completedAt: "2026-12-08T16:00:00.000Z",
      due: due("2026-12-08"),
    },
    {
      id: "t9",
      title: "renew passport",
      createdAt: at(9),
      description: "Photos from the shop on the corner.",
      due: due("2026-12-15", "09:00"),
    },
  ],
  pages: [
    { id: "trip", title: "Trip", icon: "🧳", createdAt: at(0), order: 1, content: tripContent },
  ],
};

const SCREEN_STORAGE = { "tallyfern.archivedGroupOpen": '["open"]' };

/** The app on the fixed day with the fixed data. */
export function openScreenApp(options: {
  width: number;
  height: number;
  colorScheme?: "light" | "dark";
}): Promise<AppPage> {
  return openApp({
    memoryTokens: true,
    ...options,
    seed: SCREEN_SEED as never,
    storage: SCREEN_STORAGE,
    now: SCREEN_DAY,
  });
}

/** Every view, reached from wherever the last one left the window. */
export const SCREEN_VIEWS: { name: string; show(page: Page): Promise<void> }[] = [
  {
    name: "today",
    show: (page) => page.locator(".sidebar").getByRole("button", { name: /Today/ }).first().click(),
  },
  { name: "inbox", show: (page) => page.getByRole("button", { name: "Inbox" }).first().click() },
  {
    name: "upcoming",
    show: (page) => page.getByRole("button", { name: "Upcoming" }).first().click(),
  },
  {
    name: "project",
    show: (page) => page.locator(".project-main", { hasText: "Clients" }).first().click(),
  },
  {
    name: "page",
    show: async (page) => {
      await page.locator(".sidebar").getByRole("button", { name: /Trip/ }).first().click();
      await page.locator(".page-view", { hasText: "Packing list" }).waitFor();
    },
  },
  {
    name: "settings",
    show: async (page) => {
      await page.getByRole("button", { name: "Settings" }).click();
      await page.getByRole("dialog").waitFor();
    },
  },
  {
    name: "editor",
    show: async (page) => {
      await page.keyboard.press("Escape");
      await page.getByRole("button", { name: "Inbox" }).first().click();
      await page.locator("li.task", { hasText: "renew passport" }).dblclick();
      await page.getByRole("dialog", { name: "Edit task" }).waitFor();
    },
  },
];

/** Lets layout, fonts and lazy parts settle, and takes the focus off fields. */
export async function settle(page: Page): Promise<void> {
  await page.evaluate(() => document.fonts.ready);
  await page.waitForTimeout(400);
}
