import * as Menu from "@radix-ui/react-dropdown-menu";
import { useAtomValue } from "jotai";
import { Check, SlidersHorizontal } from "lucide-react";
import { lazy, Suspense, useEffect, useRef, useState, type ReactNode } from "react";
import { useDisplayZone } from "../state/userZone";
import type { CustomRange, RangeKey } from "../insights/periods";
import { userState } from "../state/atoms";
import { dashboardSections } from "./dashboardApi";
import { TabPanel, Tabs, tabId } from "../ui/Tabs";
import { LoadFailure } from "../ui/LoadFailure";
import { useRetryFocus } from "../ui/useRetryFocus";
import { HIGHLIGHTED_ENTRY } from "../ui/marks";
import { useLayoutOnline } from "../layout/layoutContext";
import { SampleNote, sampleNoteText } from "../ui/SampleNote";
import { PanelFrame } from "./panels/PanelFrame";
import { RangePicker } from "./RangePicker";
import { useDashboard } from "./useDashboard";

const OverviewPanel = lazy(() => import("./panels/overview"));
const PerformancePanel = lazy(() => import("./panels/performance"));
const TrendsPanel = lazy(() => import("./panels/trends"));
const ActivitySummaryPanel = lazy(() => import("./panels/activitySummary"));
const WebsitesPanel = lazy(() => import("./panels/websitesAndApplications"));

const PANEL = "analytics-range-panel";

const SECTIONS = [
  ["overview", "Overview"],
  ["performance", "Performance"],
  ["trends", "Trends"],
  ["activitySummary", "Activity Summary"],
  ["websitesApplications", "Websites & Applications"],
] as const;
type SectionKey = (typeof SECTIONS)[number][0];

function Panel({ name, children }: { name: string; children: ReactNode }) {
  return (
    <PanelFrame name={name}>
      <Suspense fallback={<p className="text-sm text-gray-500">{`Loading ${name}...`}</p>}>{children}</Suspense>
    </PanelFrame>
  );
}

const OFFLINE_TEXT = "Analytics is not available in offline mode. The dashboard loads again when the connection is back.";

/** Loads afresh when the connection comes back: figures from before it was lost are not the figures of now. */
function useReloadWhenOnline(online: boolean, reload: () => void) {
  const wasOffline = useRef(false);
  useEffect(() => {
    if (!online) wasOffline.current = true;
    else if (wasOffline.current) {
      wasOffline.current = false;
      reload();
    }
  }, [online, reload]);
}

function CustomiseMenu({ visible, toggle }: { visible: Record<SectionKey, boolean>; toggle: (key: SectionKey) => void }) {
  return (
    // Not modal: a modal menu hides the sidebar and the screen from a screen
    // reader while their buttons stay focusable.
    <Menu.Root modal={false}>
      <Menu.Trigger className="flex items-center gap-1.5 rounded-md border px-3 py-1.5 text-sm">
        <SlidersHorizontal className="h-4 w-4" aria-hidden /> Customize
      </Menu.Trigger>
      {/* Beside its button, within the screen's landmark. */}
      <Menu.Content align="end" className="z-40 min-w-52 rounded-md border bg-white p-1 text-sm shadow-md">
        {SECTIONS.map(([key, label]) => (
          <Menu.CheckboxItem
            key={key}
            checked={visible[key]}
            disabled={key === "overview"}
            onSelect={(event) => event.preventDefault()}
            onCheckedChange={() => toggle(key)}
            className={`flex cursor-default items-center gap-2 rounded px-2 py-1.5 outline-none data-[disabled]:opacity-50 data-[highlighted]:bg-gray-100 ${HIGHLIGHTED_ENTRY}`}
          >
            <span className="flex h-4 w-4 items-center justify-center rounded border">
              <Menu.ItemIndicator>
                <Check className="h-3 w-3" />
              </Menu.ItemIndicator>
            </span>
            {label}
          </Menu.CheckboxItem>
        ))}
      </Menu.Content>
    </Menu.Root>
  );
}

export default function AnalyticsScreen() {
  const user = useAtomValue(userState);
  const [range, setRange] = useState<RangeKey>("day");
  const [custom, setCustom] = useState<CustomRange | null>(null);
  const [visible, setVisible] = useState<Record<SectionKey, boolean>>({
    overview: true,
    performance: true,
    trends: true,
    activitySummary: true,
    websitesApplications: true,
  });
  const zone = useDisplayZone();
  const { reply, period, failed, reload } = useDashboard(user.userId, range, custom, zone);
  const online = useLayoutOnline();
  useReloadWhenOnline(online, reload);
  const shown = reply !== null && period !== null;
  const { retry, contentRef, failureRef } = useRetryFocus<HTMLDivElement>(shown || failed, failed, reload);

  const choosePreset = (key: RangeKey) => {
    // A preset drops the custom range, so coming back to Custom starts afresh.
    setCustom(null);
    setRange(key);
  };

  const bar = (
    <div className="flex items-center justify-between gap-3">
      <RangeBar
        range={range}
        custom={custom}
        onPreset={choosePreset}
        onCustom={(next) => {
          setCustom(next);
          setRange("custom");
        }}
        onCustomTab={() => setRange("custom")}
      />
      <CustomiseMenu visible={visible} toggle={(key) => setVisible((v) => ({ ...v, [key]: !v[key] }))} />
    </div>
  );

  // Only the chosen range's own figures are shown: never the last range's while loading or after a failure,
  // and none offline, where what was loaded earlier would pass for the figures of now.
  if (reply === null || period === null || !online) {
    let body = <p className="text-sm text-gray-600">Loading dashboard…</p>;
    if (!online) body = <p className="text-sm text-gray-600">{OFFLINE_TEXT}</p>;
    else if (range === "custom" && !custom?.end) body = <p className="text-sm text-gray-600">Please select a date range to view the dashboard.</p>;
    else if (failed)
      body = <LoadFailure message="Could not load the dashboard for this range." onRetry={retry} buttonRef={failureRef} />;
    return (
      <div className="flex flex-col gap-6 p-6">
        {bar}
        <TabPanel id={PANEL} value={range}>
          {body}
        </TabPanel>
      </div>
    );
  }

  const sections = dashboardSections(reply);
  const common = { range, startDate: period.startDate, endDate: period.endDate };
  return (
    <div className="flex flex-col gap-6 p-6">
      {bar}
      <TabPanel id={PANEL} value={range} ref={contentRef} tabIndex={-1} className="flex flex-col gap-6 outline-none">
      <SampleNote text={sampleNoteText(reply)} />
      {visible.overview && (
        <Panel name="Overview">
          <OverviewPanel {...common} overview={sections.overview} />
        </Panel>
      )}
      {visible.performance && (
        <Panel name="Performance">
          <PerformancePanel performance={sections.performance} />
        </Panel>
      )}
      {visible.trends && (
        <Panel name="Trends">
          <TrendsPanel {...common} trends={sections.trends} zone={zone} />
        </Panel>
      )}
      {visible.activitySummary && (
        <Panel name="Activity Summary">
          <ActivitySummaryPanel {...common} activitySummary={sections.activitySummary} userName={user.userName} />
        </Panel>
      )}
      {visible.websitesApplications && (
        <Panel name="Websites & Applications">
          <WebsitesPanel {...common} websitesAndApplicationsSummary={sections.websitesAndApplicationsSummary} />
        </Panel>
      )}
      </TabPanel>
    </div>
  );
}

const PRESETS = [
  ["day", "Day"],
  ["week", "Week"],
  ["month", "Month"],
] as const;

function RangeBar({
  range,
  custom,
  onPreset,
  onCustom,
  onCustomTab,
}: {
  range: RangeKey;
  custom: CustomRange | null;
  onPreset: (key: RangeKey) => void;
  onCustom: (range: CustomRange | null) => void;
  onCustomTab: () => void;
}) {
  return (
    <Tabs
      tabs={PRESETS}
      value={range}
      onChange={onPreset}
      panelId={PANEL}
      label="Range"
      extra={
        <RangePicker
          value={custom}
          active={range === "custom"}
          id={tabId(PANEL, "custom")}
          panelId={PANEL}
          onPress={onCustomTab}
          onChange={onCustom}
        />
      }
    />
  );
}
