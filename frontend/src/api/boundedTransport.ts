// The REST client's transport: fetch, with every reply body read as it
// streams in and no further than the size bound (the XMLHttpRequest transport
// would hold a reply without a size whole before anything could look at it).
import axios, { type AxiosAdapter, type AxiosResponse } from "axios";
import { announcedSize, readBoundedText } from "./replySize";

const fetchTransport = axios.getAdapter("fetch");

const bodyText = (response: AxiosResponse) =>
  response.data instanceof ReadableStream
    ? readBoundedText(response.data as ReadableStream<Uint8Array>, announcedSize(response.headers["content-length"]))
    : Promise.resolve(response.data as unknown);

export const boundedTransport: AxiosAdapter = async (config) => {
  let response: AxiosResponse;
  try {
    response = await fetchTransport({ ...config, responseType: "stream" });
  } catch (error) {
    if (!axios.isAxiosError(error)) throw error;
    // The caller's own request (a resend after a 401 repeats it), and an
    // error reply's body read within the bound; one past it keeps its status
    // without a body.
    error.config = config;
    if (error.response) {
      error.response.config = config;
      error.response.data = await bodyText(error.response).catch(() => "");
    }
    throw error;
  }
  return { ...response, config, data: await bodyText(response) };
};
