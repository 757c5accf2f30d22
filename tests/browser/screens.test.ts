// Every view as it looks, light and dark, wide and small, on a fixed day with
// fixed data, against the reference images in __screenshots__/screens.
// TALLYFERN_UPDATE_SCREENS=1 rewrites them; look at each before committing.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { AppPage } from "../support/browser";
import { openScreenApp, SCREEN_VIEWS, settle } from "../support/screenFixture";
import { matchScreenshot } from "../support/screenshots";

/** Share of pixels allowed to differ: anti-aliasing, not layout. */
const TOLERANCE = 0.003;
const SIZES = [
  { width: 1280, height: 800 },
  { width: 700, height: 500 },
];

for (const scheme of ["light", "dark"] as const) {
  for (const size of SIZES) {
    describe(`screens, ${scheme}, ${size.width}×${size.height}`, () => {
      let app: AppPage;
      beforeAll(async () => {
        app = await openScreenApp({ ...size, colorScheme: scheme });
      });
      afterAll(() => app?.close());

      for (const view of SCREEN_VIEWS) {
        it(view.name, async () => {
          const { page } = app;
          await view.show(page);
          await settle(page);
          const name = `${view.name}-${scheme}-${size.width}x${size.height}.png`;
          const share = await matchScreenshot(
            page,
            `tests/browser/__screenshots__/screens/${name}`,
          );
          expect(share, `${name} differs from its reference`).toBeLessThanOrEqual(TOLERANCE);
        });
      }
    });
  }
}
