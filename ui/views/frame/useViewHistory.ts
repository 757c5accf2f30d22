// The frame's back/forward history of views. Every navigation waits for the
// page save registry's consent and remounts the view, which resets its forms.
import { useState } from "react";
import type { State } from "../../domain/entities";
import { leave } from "../controls/pageSaves";
import {
  currentView,
  effectiveView,
  pushView,
  sameView,
  START_HISTORY,
  stepTarget,
  type History,
  type View,
} from "./navigation";

export interface ViewHistory {
  /** The view shown: the current entry, or the Inbox when that is no longer valid. */
  effective: View;
  /** Changes on every navigation; the view is keyed by it. */
  version: number;
  canGoBack: boolean;
  canGoForward: boolean;
  goTo(view: View): void;
  step(direction: -1 | 1): void;
}

export function useViewHistory(state: State, onNavigate: () => void): ViewHistory {
  const [history, setHistory] = useState<History>(START_HISTORY);
  const [version, setVersion] = useState(0);
  const effective = effectiveView(currentView(history), state);

  const arrive = (next: (was: History) => History) => {
    setHistory(next);
    setVersion((was) => was + 1);
    onNavigate();
  };

  return {
    effective,
    version,
    canGoBack: stepTarget(history, -1, state) !== null,
    canGoForward: stepTarget(history, 1, state) !== null,
    goTo: (view) => {
      const apply = () => arrive((was) => pushView(was, view));
      if (sameView(view, effective)) apply();
      else leave(apply);
    },
    step: (direction) => {
      const index = stepTarget(history, direction, state);
      if (index === null) return;
      leave(() => arrive((was) => ({ ...was, index })));
    },
  };
}
