// Builds the interface once, with the test relay, before the browser tests run.
import { buildBrowserUi } from "../support/buildBrowserUi";

export default function setup(): void {
  buildBrowserUi();
}
