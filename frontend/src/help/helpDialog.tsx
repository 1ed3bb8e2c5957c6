// The help button beside a card's title, and the texts it shows.
import * as Dialog from "@radix-ui/react-dialog";
import { CircleHelp, X } from "lucide-react";
import type { ReactNode } from "react";
import { HelpText } from "./HelpText";

export const HELP_TEXTS: Record<string, string[]> = {
  projectContributions: [
    "Project Contributions",
    "Shows each project’s share of total tracked time.",
    "• Left list: project names & hours logged.",
    "• Right donut: visual breakdown by percentage.",
    "Use this to spot which projects are consuming the most effort.",
  ],
  lineChartSingle: [
    "Focus on one metric at a time:",
    "When Hours Tracked is selected, you’ll see total working time per interval—great for capacity planning.",
    "Ideal for drilling into a single KPI without the noise of other series.",
    "Hover to inspect precise values at each point.",
  ],
  lineChartMultiple: [
    "Compare Productive and UnProductive Rating over time on the same axis:",
    "Green line indicates productive hours.",
    "Red line indicates unproductive hours.",
    "Use this chart to spot correlations (e.g. does more tracked time always mean higher productivity?) or divergence (e.g. high hours but low rating).",
    "Hover any point to see exact values for both metrics at that moment.",
  ],
  productiveTime: [
    "**Users with Highest Productive Time**",
    "Ranks individuals by the total time they spent in apps and websites classified as “productive.”",
    "Higher percentages mean more of their tracked time was productive.",
    "Use this to identify who’s making the best use of their work hours.",
  ],
  unproductiveTime: [
    "**Users with Highest Unproductive Time**",
    "Ranks individuals by the time they spent in non‑work or distracting apps/sites.",
    "Higher values flag users who may need better focus or guidance.",
    "Combine with productive time for a balanced view.",
  ],
  manualTime: [
    "**Users with Highest Manual Time**",
    "Manual time is when users explicitly start/stop timers (e.g., offline work).",
    "Use this to capture effort automatic tracking might miss.",
  ],
  activityTime: [
    "**Activity Time**",
    "Shows total tracked time (including productive, unproductive & idle) for the selected period.",
    "Great for getting a bird’s‑eye view of overall workloads, regardless of classification.",
  ],
  unusualActivityTime: [
    "**Suspicious Activity Time**",
    "Shows the tracked time in which the input looked unusual for a person at work, in patterns that may indicate automation:",
    "• unusually many clicks or keystrokes in a minute, or counts that stay unusually even from minute to minute;",
    "• many clicks with hardly any mouse movement, or long typing with no mouse use at all.",
    "Use this to see where a closer look may be worthwhile; a pattern is a hint, not proof.",
  ],
  neutralTime: [
    "**Unrated/Neutral Time**",
    "Shows the tracked time spent in apps and websites that are rated neither productive nor unproductive, or not rated yet.",
    "Higher values point to tools that may need a rating, so that the productive and unproductive figures tell the whole story.",
  ],
  topUsed: [
    "Shows the **Top Used Websites & Applications** for the selected period.",
    "- Ranks by total time spent across all tracked sites/apps.",
    "- Use this to see which tools or platforms dominate your team’s workflow.",
    "- Ideal for capacity planning and identifying key productivity platforms.",
  ],
  productive: [
    "Lists the **Top Productive Websites & Applications**.",
    "- Ranks by time spent in apps/sites classified as “productive.”",
    "- Higher values highlight the platforms driving the most value.",
    "- Great for reinforcing best-practice tools and workflows.",
  ],
  unproductive: [
    "Highlights the **Top Unproductive Websites & Applications**.",
    "- Ranks by time spent in apps/sites flagged as distractions.",
    "- Use this to identify potential time sinks and coach teams toward focus.",
    "- Combine with productive stats to achieve a healthy balance.",
  ],
  neutral: [
    "Displays the **Top Neutral (Unrated) Websites & Applications**.",
    "- Covers sites/apps that aren’t yet classified as productive or unproductive.",
    "- Toggle between “Neutral” and “Unrated” to explore uncategorized tools.",
    "- Useful for discovering emerging platforms that may need policy updates.",
  ],
};

/** A topic's text, formatted, or the fallback when the topic has none. */
export function HelpTopic({ topic, fallback = "" }: { topic: string; fallback?: string }) {
  return <HelpText lines={HELP_TEXTS[topic] ?? [fallback]} />;
}

export function HelpDialog({ title, content }: { title: ReactNode; content: ReactNode }) {
  return (
    <Dialog.Root>
      <Dialog.Trigger aria-label={typeof title === "string" ? `Help: ${title}` : "Help"} className="ml-1.5 text-gray-500 hover:text-gray-800">
        <CircleHelp size={18} />
      </Dialog.Trigger>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/50" />
        <Dialog.Content
          aria-describedby={undefined}
          className="fixed left-1/2 top-1/2 z-50 w-[90vw] max-w-md -translate-x-1/2 -translate-y-1/2 rounded-xl bg-white p-6 shadow-xl"
        >
          <Dialog.Title className="pr-8 text-base font-semibold">{title}</Dialog.Title>
          <Dialog.Close aria-label="Close help" className="absolute right-4 top-4 rounded p-1 text-gray-500 hover:bg-gray-100">
            <X className="h-4 w-4" />
          </Dialog.Close>
          <div className="mt-3 text-sm text-gray-500">{content}</div>
          <div className="mt-4 flex justify-end">
            <Dialog.Close className="rounded-md border px-3 py-1.5 text-sm">Close</Dialog.Close>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
