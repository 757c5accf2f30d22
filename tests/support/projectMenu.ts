// Picks an action from a project's "…" menu in the sidebar.
import type { Page } from "playwright-core";

export async function projectMenuAction(page: Page, name: string, action: string) {
  await page
    .getByRole("button", { name: `Actions for ${name}`, exact: true })
    .first()
    .click();
  await page.getByRole("menuitem", { name: action, exact: true }).click();
}
