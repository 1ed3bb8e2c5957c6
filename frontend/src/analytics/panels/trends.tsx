import { useState } from "react";
import { CartesianGrid, Line, LineChart, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import { formatDuration } from "../../insights/duration";
import { HelpDialog, HelpTopic } from "../../help/helpDialog";
import { periodText, type RangeKey } from "../../insights/periods";
import { durationTicks, trendSeries, type ChartPoint } from "../../insights/trends";
import { Card, PanelProblem } from "../../ui/Card";
import { listOf, sectionError, type Section } from "../dashboardApi";
import { CHART_1, CHART_GREEN, CHART_RED, ChartContainer, ChartTooltip, SpokenPoint, type SeriesConfig } from "./chart";

const HOURS: SeriesConfig = { totalSeconds: { label: "Time Tracked", color: CHART_1 } };
const PRODUCTIVITY: SeriesConfig = {
  productive: { label: "Productive", color: CHART_GREEN },
  unproductive: { label: "Unproductive", color: CHART_RED },
};

/**
 * A line chart named `name`: one Tab stop, whose arrow keys step the tooltip
 * from point to point; while it has the focus, each point the tooltip shows is
 * read out in words, as a picture alone tells a screen reader nothing.
 */
function TrendChart({ name, data, config, dots }: { name: string; data: ChartPoint[]; config: SeriesConfig; dots: boolean }) {
  const ticks = durationTicks(Math.max(0, ...data.flatMap((point) => Object.keys(config).map((key) => Number(point[key]) || 0))));
  const [focused, setFocused] = useState(false);
  const [point, setPoint] = useState("");
  return (
    <ChartContainer
      config={config}
      className="h-72 w-full"
      onFocus={() => setFocused(true)}
      onBlur={(event) => !event.currentTarget.contains(event.relatedTarget) && setFocused(false)}
    >
      <p aria-live="polite" className="sr-only">
        {focused ? point : ""}
      </p>
      <ResponsiveContainer width="100%" height="100%">
        <LineChart aria-label={name} data={data} margin={{ top: 10, right: 12, bottom: 10, left: 0 }}>
          <CartesianGrid vertical={false} />
          <XAxis dataKey="label" tickLine={false} axisLine={false} tickMargin={10} />
          {/* Durations on the vertical axis too, so the lines can be read without hovering. */}
          <YAxis width={64} tickLine={false} axisLine={false} ticks={ticks} domain={[0, ticks[ticks.length - 1]]} tickFormatter={(seconds: number) => formatDuration(seconds)} />
          <Tooltip cursor={false} content={(props) => <ChartTooltip {...props} config={config} />} />
          <SpokenPoint config={config} say={setPoint} />
          {Object.entries(config).map(([key, { color }]) => (
            <Line
              key={key}
              dataKey={key}
              type="linear"
              stroke={color}
              strokeWidth={2}
              dot={dots ? { fill: color } : false}
              activeDot={{ r: 6 }}
              isAnimationActive={false}
            />
          ))}
        </LineChart>
      </ResponsiveContainer>
    </ChartContainer>
  );
}

export default function TrendsPanel({
  trends,
  range,
  startDate,
  endDate,
  zone,
}: {
  trends: Section;
  range: RangeKey;
  startDate: string;
  endDate: string;
  zone?: string;
}) {
  const error = sectionError(trends);
  const hours = listOf(trends.totalHoursTracked);
  const productivity = listOf(trends.productivityTracking);
  const period = periodText(range, startDate, endDate);
  return (
    <section aria-label="Trends">
      <h2 className="mb-3 text-lg font-semibold">Trends</h2>
      {error ? (
        <PanelProblem>{`Trends could not be loaded: ${error}`}</PanelProblem>
      ) : hours.length === 0 && productivity.length === 0 ? (
        <p className="text-sm text-gray-500">No trend data available for this period</p>
      ) : (
        <div className="grid grid-cols-1 gap-3 2xl:grid-cols-2">
          <Card
            title={
              <>
                Hours Tracked
                <HelpDialog title="Hours Tracked" content={<HelpTopic topic="lineChartSingle" />} />
              </>
            }
            subtitle={period}
          >
            <TrendChart name={`Hours Tracked, ${period}`} data={trendSeries(range, hours, ["totalSeconds"], startDate, endDate, zone)} config={HOURS} dots />
          </Card>
          <Card
            title={
              <>
                Productivity Tracking
                <HelpDialog title="Productivity Tracking " content={<HelpTopic topic="lineChartMultiple" />} />
              </>
            }
            subtitle={period}
            action={
              <div className="flex gap-3 text-xs">
                <span className="flex items-center gap-1">
                  <span className="h-2.5 w-2.5 rounded-sm" style={{ background: CHART_GREEN }} /> Productive Time
                </span>
                <span className="flex items-center gap-1">
                  <span className="h-2.5 w-2.5 rounded-sm" style={{ background: CHART_RED }} /> Unproductive Time
                </span>
              </div>
            }
          >
            <TrendChart
              name={`Productivity Tracking, ${period}`}
              data={trendSeries(range, productivity, ["productive", "unproductive"], startDate, endDate, zone)}
              config={PRODUCTIVITY}
              dots={false}
            />
          </Card>
        </div>
      )}
    </section>
  );
}
