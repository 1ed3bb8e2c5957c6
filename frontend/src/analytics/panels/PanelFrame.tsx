import { Component, type ReactNode } from "react";
import { PanelProblem } from "../../ui/Card";

/** Keeps one panel's failure (a bad section, a module that does not load) inside that panel. */
export class PanelFrame extends Component<{ name: string; children: ReactNode }, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  componentDidCatch(error: unknown) {
    console.error(`❌ ${this.props.name} panel failed:`, error);
  }

  render() {
    if (this.state.failed) return <PanelProblem>{`${this.props.name} could not be shown.`}</PanelProblem>;
    return this.props.children;
  }
}
